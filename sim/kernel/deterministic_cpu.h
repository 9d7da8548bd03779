// The deterministic processor, of the fast and the real-time pace: one device thread runs at a
// time, handed the processor at platform calls, chosen by priority and then by the order
// threads became ready (or by a seed); device time advances by a fixed cost a call and jumps
// to the next deadline when nothing is ready. The driver's host thread is the dispatcher: the
// device runs only inside its Run.
//
// Every member is used with the device lock held, unless it says otherwise.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "sim/kernel/cpu_mode.h"
#include "sim/kernel/host_core.h"
#include "sim/kernel/turn_signal.h"

namespace sim {

class DeterministicCpu final : public CpuMode {
  public:
    DeterministicCpu(Pace pace, std::optional<std::uint64_t> seed,
                     std::chrono::milliseconds watchdog);

    void SetPace(Pace pace) override;
    std::uint64_t NowUs() const override { return nowUs_; }
    void Admit(DeviceThread& thread) override;
    void AwaitFirstTurn(Lock& lock, DeviceThread& thread) override;
    void Charge(Lock& lock, DeviceThread& thread, const char* function) override;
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
    using Clock = std::chrono::steady_clock;
    enum class Holder { Host, Thread };

    // --- The ready line ----------------------------------------------------------------------
    void MakeReady(DeviceThread& thread, bool atFront);
    DeviceThread* TakeNextReady();
    bool ReadyAtOrAbove(int priority) const;
    void ReadyThoseDue();
    std::optional<std::uint64_t> NextDeadline() const;

    // --- Handing the processor on ------------------------------------------------------------
    // The running thread hands the processor to the dispatcher and waits for its next turn.
    void SwitchAway(Lock& lock, DeviceThread& thread);
    // Gives the processor to the next ready thread, or back to the dispatcher (null); the one
    // it went to is then told with Signal.
    DeviceThread* DispatchNext();
    void Signal(DeviceThread* next);
    void WaitForTurn(Lock& lock, DeviceThread& thread);
    void GiveTo(DeviceThread& thread);

    // --- The steps of a Run ------------------------------------------------------------------
    // Asks the run's condition with the lock released.
    static bool Asked(Lock& lock, const std::function<bool()>& done);
    void BeginRun(std::uint64_t forUs);
    // Host work is under way and nothing else is to run: device time stands still for it,
    // though not for good.
    void AwaitHostWork(Lock& lock, std::optional<Clock::time_point>& stalledSince);
    // Nothing to run: time goes on to the next deadline, or to the end of the run.
    void PassIdleTime(Lock& lock);
    // Gives the processor to the next ready thread and waits until it is back: threads hand
    // it on among themselves until the dispatcher is due a look.
    void RunThreadsUntilALook(Lock& lock);
    void WaitForHost(Lock& lock);

    // --- Real time ---------------------------------------------------------------------------
    std::uint64_t WallUs() const;
    void WaitUntilWall(Lock& lock, std::condition_variable& cv, std::uint64_t deviceUs);

    // --- The watchdogs -----------------------------------------------------------------------
    // The running thread's host work has taken too long: the processor goes on without it.
    void DemoteSlowHostWork();
    [[noreturn]] void ReportStalledHostWork() const;
    // The running thread has made no platform call for too long.
    void CheckRunningThread() const;

    Pace pace_;
    std::optional<std::mt19937_64> chooser_;
    std::chrono::milliseconds watchdog_;
    HostCore hostCore_;  // where on the host the device's threads run
    std::uint64_t nowUs_ = 0;
    Clock::time_point wallBase_ = Clock::now();

    Holder holder_ = Holder::Host;
    DeviceThread* current_ = nullptr;  // the thread that holds the processor
    std::uint64_t sliceStartUs_ = 0;
    Clock::time_point lastCallWall_{};
    std::deque<DeviceThread*> ready_;
    std::vector<DeviceThread*> demoted_;  // in host work that the processor went on without
    std::vector<DeviceThread*> blocked_;  // in the order they blocked
    std::condition_variable hostTurn_;    // the real-time pace's idle waits
    TurnSignal hostSignal_;               // the processor is back with the dispatcher
    std::uint64_t limitUs_ = 0;
    std::uint64_t lastLookUs_ = 0;  // when the dispatcher last asked the run's condition

    std::mutex runTurn_;                  // one Run at a time (taken without the lock)
    std::condition_variable neverWoken_;  // where parked threads wait
};

}  // namespace sim
