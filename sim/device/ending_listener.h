// A part of the device that keeps state of threads or processes beside the device's own
// tables: told when a thread or a process ends, so that what it kept of it goes too.
#pragma once

#include <cstdint>

#include "sim/kernel/device_thread.h"

namespace sim {

class EndingListener {
  public:
    virtual ~EndingListener() = default;
    // The thread's body has returned; its process may go on. Lock held.
    virtual void ThreadEnded(const DeviceThread& thread) = 0;
    // The process has ended: its handles, objects and files are closed already. Lock held.
    virtual void ProcessEnded(std::uint32_t pid) = 0;
};

}  // namespace sim
