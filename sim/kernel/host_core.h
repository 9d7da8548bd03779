// The one host core the device's threads share. With one device thread running at a time,
// handing the processor on within one core is a plain switch, where across cores each hand-over
// waits for the other core to wake: several times the cost. A core that other work crowds is
// left for another, so that a loaded host does not starve the device.
#pragma once

#include <sched.h>

#include <atomic>
#include <chrono>

namespace sim {

class HostCore {
  public:
    // The booting thread's core (the host's scheduler chose it), or none: every core.
    void Choose(bool pin);
    // Keeps the calling host thread on the device's core, moving it when the core moved.
    void Follow() const;

    // The stretches of the dispatcher's runs in which the device should have its core to
    // itself: not those in which it waits by design (for the wall clock, for host work).
    void Resume();
    void Pause();
    // At each of the dispatcher's looks: when the device got too little of its core over the
    // last stretches, it moves to a core where the dispatcher finds room.
    void Look();

  private:
    using Clock = std::chrono::steady_clock;
    static std::chrono::nanoseconds ProcessCpu();
    void Move();

    std::atomic<int> core_ = -1;
    std::atomic<int> moves_ = 0;  // each thread follows when it sees a new count
    cpu_set_t allowed_{};
    Clock::time_point runWallStart_{};
    std::chrono::nanoseconds runCpuStart_{};
    Clock::duration wall_{};  // run time and process time since the last judgement
    std::chrono::nanoseconds cpu_{};
};

}  // namespace sim
