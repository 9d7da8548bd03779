// Kernel handles: each belongs to one process and is closed when that process ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "sim/kernel/kernel_object.h"

namespace sim {

class HandleTable {
  public:
    HANDLE Add(std::shared_ptr<KernelObject> object, std::uint32_t pid);
    // The object behind a handle of `pid`, or null when the handle is not one of its own.
    std::shared_ptr<KernelObject> Get(HANDLE handle, std::uint32_t pid) const;
    bool Close(HANDLE handle, std::uint32_t pid);
    void CloseAllOf(std::uint32_t pid);
    std::size_t CountOf(std::uint32_t pid) const;

    template <typename T>
    std::shared_ptr<T> GetAs(HANDLE handle, std::uint32_t pid) const {
        return std::dynamic_pointer_cast<T>(Get(handle, pid));
    }

  private:
    struct Entry {
        std::shared_ptr<KernelObject> object;
        std::uint32_t pid;
    };
    std::map<std::uintptr_t, Entry> entries_;
    std::uintptr_t next_ = 0x1000;
};

}  // namespace sim
