// Kernel handles: each belongs to one process and is closed when that process ends; and the
// named objects, which a name finds for as long as some handle keeps them. A close is told to
// the processor: with the last handle its object goes, and a wait may look for that.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sim/kernel/kernel_object.h"
#include "sim/kernel/waiters.h"

namespace sim {

class HandleTable {
  public:
    HandleTable() = default;
    explicit HandleTable(Waiters waiters) : waiters_(waiters) {}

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

    // The mutex of that name while a handle keeps it, else null. Names are case-sensitive on
    // this device.
    std::shared_ptr<MutexObject> NamedMutex(const std::u16string& name) const;
    // Makes `mutex` the one its name finds; a mutex without a name is found by none.
    void NameMutex(const std::shared_ptr<MutexObject>& mutex);

  private:
    Waiters waiters_;
    struct Entry {
        std::shared_ptr<KernelObject> object;
        std::uint32_t pid;
    };
    std::map<std::uintptr_t, Entry> entries_;
    std::map<std::u16string, std::weak_ptr<MutexObject>> namedMutexes_;
    std::uintptr_t next_ = 0x1000;
};

}  // namespace sim
