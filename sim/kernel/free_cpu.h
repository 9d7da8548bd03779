// The free pace, for ThreadSanitizer: every device thread runs at once on the host's cores, as
// the host schedules them, on the free clock (free_clock.h). A change wakes every waiter, which
// looks again at what it waits for; the driver's Run only watches its condition and the clock.
//
// Every member is used with the device lock held, unless it says otherwise.
#pragma once

#include <condition_variable>
#include <cstdint>

#include "sim/kernel/cpu_mode.h"
#include "sim/kernel/free_clock.h"

namespace sim {

class FreeCpu final : public CpuMode {
  public:
    FreeCpu();

    // The free pace stays free.
    void SetPace(Pace) override {}
    std::uint64_t NowUs() const override { return clock_.NowUs(); }
    // A free thread needs no turn: it runs from its first step.
    void Admit(DeviceThread&) override {}
    void AwaitFirstTurn(Lock& lock, DeviceThread& thread) override;
    // A call costs nothing beyond the host time it takes.
    void Charge(Lock&, DeviceThread&, const char*) override {}
    void Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
               std::optional<std::uint64_t> untilUs) override;
    void Yield(Lock& lock, DeviceThread& thread) override;
    [[noreturn]] void Park(Lock& lock, DeviceThread& thread) override;
    void Leave(DeviceThread& thread) override;
    void Changed() override;
    void BeginHostWork(DeviceThread& thread) override;
    void EndHostWork(Lock& lock, DeviceThread& thread) override;
    RunEnd Run(Lock& lock, const std::function<bool()>& done, std::uint64_t forUs) override;

  private:
    mutable FreeClock clock_;           // it has a lock of its own
    std::condition_variable changed_;   // every waiting device thread, at every change
    std::condition_variable hostTurn_;  // the driver's Run, at every change and every end
    std::mutex runTurn_;                // one Run at a time (taken without the lock)
};

}  // namespace sim
