// Objects that kernel handles refer to.
#pragma once

#include <memory>
#include <string>

#include "platform.h"

namespace sim {

struct DeviceThread;

struct KernelObject {
    virtual ~KernelObject() = default;
    virtual const char* TypeName() const = 0;
};

struct MutexObject : KernelObject {
    std::u16string name;  // empty for an unnamed mutex
    std::uint32_t ownerTid = 0;
    int recursion = 0;
    const char* TypeName() const override { return "mutex"; }
};

struct ThreadObject : KernelObject {
    std::shared_ptr<DeviceThread> thread;
    const char* TypeName() const override { return "thread"; }
};

struct ProcessObject : KernelObject {
    std::uint32_t pid = 0;
    const char* TypeName() const override { return "process"; }
};

struct HookObject : KernelObject {
    int type = 0;
    HOOKPROC proc = nullptr;
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    bool installed = true;
    const char* TypeName() const override { return "hook"; }
};

}  // namespace sim
