// Objects that kernel handles refer to.
#pragma once

#include <memory>
#include <string>

#include "platform.h"

namespace sim {

struct DeviceThread;

// Handles name their objects through this base; the kind is found with dynamic_pointer_cast.
struct KernelObject {
    virtual ~KernelObject() = default;
};

struct MutexObject : KernelObject {
    std::u16string name;  // empty for an unnamed mutex
};

struct ThreadObject : KernelObject {
    std::shared_ptr<DeviceThread> thread;
};

struct ProcessObject : KernelObject {
    std::uint32_t pid = 0;
};

struct HookObject : KernelObject {
    HOOKPROC proc = nullptr;
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;  // the installing thread: the procedure runs there
    bool installed = true;
};

}  // namespace sim
