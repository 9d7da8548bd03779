// The device's processes and threads, each under an id of its own that is never used again.
// Records stay after their process or thread has ended: an ended one is still asked about
// (its exit code, by the driver). Lock held for all of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "sim/kernel/device_process.h"
#include "sim/kernel/device_thread.h"

namespace sim {

using ProcessMap = std::map<std::uint32_t, DeviceProcess>;
using ThreadMap = std::map<std::uint32_t, std::shared_ptr<DeviceThread>>;

class ProcessTable {
  public:
    ProcessTable() = default;
    // Each thread's queue tells `waiters` of what comes in.
    explicit ProcessTable(Waiters waiters) : waiters_(waiters) {}

    // A new process record under the next pid; the caller fills in the rest.
    DeviceProcess& AddProcess();
    // A new thread record of `pid` under the next tid.
    std::shared_ptr<DeviceThread> AddThread(std::uint32_t pid);

    // Null for an id the device does not know; never makes a record.
    DeviceProcess* Process(std::uint32_t pid);
    const DeviceProcess* Process(std::uint32_t pid) const;
    DeviceThread* Thread(std::uint32_t tid);
    const DeviceThread* Thread(std::uint32_t tid) const;
    // Whether `pid` is one of the device's own processes (the shell's, the browser's); a pid
    // the device does not know is not.
    bool IsSystem(std::uint32_t pid) const;

    // By id, oldest first.
    const ProcessMap& AllProcesses() const { return processes_; }
    const ThreadMap& AllThreads() const { return threads_; }

    // Marks a running process ended; null when it is unknown or has ended already.
    DeviceProcess* MarkEnded(std::uint32_t pid, int exitCode);
    // Every thread of the ended process that has not exited never runs program code again,
    // but for `caller` (may be null), which is ending it and goes on until it returns. Told
    // to the processor: a sender's wait ends with its receiver.
    void ParkThreadsOf(std::uint32_t pid, const DeviceThread* caller);

  private:
    Waiters waiters_;
    ProcessMap processes_;
    ThreadMap threads_;
    std::uint32_t nextPid_ = 1;
    std::uint32_t nextTid_ = 1;
};

}  // namespace sim
