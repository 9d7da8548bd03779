// The phone's one processor and its clock.
//
// At most one device thread runs program or device code at a time; it gives the processor up
// only at platform calls: when it waits, when a thread of higher priority is ready, when its
// quantum ends. The driver's host thread is the dispatcher: the device runs only while the
// driver waits on it (Run), and between its waits the device stands still, so whatever the
// driver does lands at a device time of its own and the same input gives the same run.
//
// Device time advances by a fixed cost for each platform call and jumps to the next deadline
// when no thread is ready. The real-time pace keeps it from running ahead of the wall clock;
// the free pace lets every thread run at once on the host's cores, for ThreadSanitizer, on a
// clock that stands still while the host keeps a device thread from running (free_clock.h).
//
// Every member is used with the device lock held, unless it says otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/kernel/free_clock.h"
#include "sim/kernel/host_core.h"
#include "sim/kernel/turn_signal.h"

namespace sim {

struct DeviceThread;

enum class Pace {
    Fast,      // device time as fast as the host can go
    RealTime,  // device time never ahead of the wall clock
    Free,      // every device thread free on the host's cores, on the free clock
};

// Free when QUORVEL_DEVICE_PACE is "free" (the ThreadSanitizer build's tests set it), real
// time when it is "real", fast otherwise.
Pace PaceFromEnvironment();

class DeviceCpu {
  public:
    using Lock = std::unique_lock<std::mutex>;
    // A blocked thread is made ready again when this answers true (asked under the lock at
    // each change), or at its deadline; a wait without one wakes at every change.
    using WakeTest = std::function<bool()>;

    // What one platform call costs the calling thread: a call into the window manager on a
    // phone's 200 MHz ARM, with its trap and checks, is tens of microseconds.
    static constexpr std::uint64_t kCallCostUs = 100;
    // Windows CE's default quantum.
    static constexpr std::uint64_t kQuantumUs = 100'000;
    // How much device time may pass between two looks of the dispatcher at what its run waits
    // for: threads hand the processor straight on in between.
    static constexpr std::uint64_t kLookEveryUs = 1000;
    // Before anything runs. A seed makes each switch choose among the ready threads of the
    // highest priority by it, instead of the one that became ready first. A device thread that
    // runs `watchdog` of host time without a platform call ends the run: it would hold the one
    // processor for good.
    void Configure(Pace pace, std::optional<std::uint64_t> seed,
                   std::chrono::milliseconds watchdog);
    Pace pace() const { return pace_; }
    // Between fast and real time; device time goes on from where it is.
    void SetPace(Pace pace);
    // Device time since boot.
    std::uint64_t NowUs() const;

    // --- Device threads --------------------------------------------------------------------
    // A new thread: ready, in line behind those that are ready already.
    void Admit(DeviceThread& thread);
    // On the new thread's host thread, before its body: waits until it holds the processor.
    void AwaitFirstTurn(Lock& lock, DeviceThread& thread);
    // At every platform call: the call's cost, and the processor handed on when the thread's
    // turn is over.
    void Charge(Lock& lock, DeviceThread& thread, const char* function);
    // Gives the processor up until `wake` answers true (at a change) or `untilUs` of device
    // time has come; returns holding the processor again.
    void Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
               std::optional<std::uint64_t> untilUs = std::nullopt);
    // Sleep(0): the rest of the quantum to threads of the same priority.
    void Yield(Lock& lock, DeviceThread& thread);
    // Runs `work` with the lock released: host work such as a save to the host's disk. A
    // quick one keeps the processor, so that device time stands still for it and runs stay
    // the same; one slower than kHostWorkPatience gives the processor up, as a thread blocked
    // on a slow disk does, and takes its turn again once its work is done.
    template <typename Work>
    auto HostWork(Lock& lock, DeviceThread& thread, Work&& work) {
        BeginHostWork(thread);
        struct End {
            DeviceCpu& cpu;
            Lock& lock;
            DeviceThread& thread;
            ~End() {
                lock.lock();
                cpu.EndHostWork(lock, thread);
            }
        } end{*this, lock, thread};
        lock.unlock();
        return work();
    }
    static constexpr std::chrono::seconds kHostWorkPatience{1};
    // The thread never runs again: its process has ended. Does not return.
    [[noreturn]] void Park(Lock& lock, DeviceThread& thread);
    // The thread's body has returned: the processor goes on.
    void Leave(DeviceThread& thread);
    // A change of device state: blocked threads whose wait it may end become ready.
    void Changed();

    // --- The driver --------------------------------------------------------------------------
    enum class RunEnd { Done, TimeUp };
    // Runs the device until `done` answers true (asked with the lock released, at the start and
    // each time the processor changes hands) or `forUs` of device time have passed. Runs of
    // several host threads take turns.
    RunEnd Run(Lock& lock, const std::function<bool()>& done, std::uint64_t forUs);
    // Whether a driver's Run is under way: device threads run only then.
    bool Running() const { return running_; }

  private:
    enum class Holder { Host, Thread };

    bool Deterministic() const { return pace_ != Pace::Free; }
    std::uint64_t WallUs() const;
    void MakeReady(DeviceThread& thread, bool atFront);
    DeviceThread* TakeNextReady();
    bool ReadyAtOrAbove(int priority) const;
    void ReadyThoseDue();
    std::optional<std::uint64_t> NextDeadline() const;
    // The running thread hands the processor to the dispatcher and waits for its next turn.
    void SwitchAway(Lock& lock, DeviceThread& thread);
    // Gives the processor to the next ready thread, or back to the dispatcher (null); the one
    // it went to is then told with Signal.
    DeviceThread* DispatchNext();
    void Signal(DeviceThread* next);
    void WaitForHost(Lock& lock);
    void WaitForTurn(Lock& lock, DeviceThread& thread);
    void GiveTo(DeviceThread& thread);
    void WaitUntilWall(Lock& lock, std::condition_variable& cv, std::uint64_t deviceUs);
    void BeginHostWork(DeviceThread& thread);
    void EndHostWork(Lock& lock, DeviceThread& thread);
    // The running thread's host work has taken too long: the processor goes on without it.
    void DemoteSlowHostWork();
    [[noreturn]] void ReportStalledHostWork() const;
    // The watchdog: the running thread has made no platform call for too long.
    void CheckRunningThread() const;

    Pace pace_ = Pace::Fast;
    std::optional<std::mt19937_64> chooser_;
    std::chrono::milliseconds watchdog_{20000};
    HostCore hostCore_;  // where on the host the device's threads run
    std::uint64_t nowUs_ = 0;
    std::chrono::steady_clock::time_point wallBase_ = std::chrono::steady_clock::now();
    mutable FreeClock freeClock_;  // the free pace's time (it has a lock of its own)

    Holder holder_ = Holder::Host;
    DeviceThread* current_ = nullptr;  // the thread that holds the processor
    std::uint64_t sliceStartUs_ = 0;
    std::chrono::steady_clock::time_point lastCallWall_{};
    std::deque<DeviceThread*> ready_;
    std::vector<DeviceThread*> demoted_;  // in host work that the processor went on without
    std::vector<DeviceThread*> blocked_;  // in the order they blocked
    std::condition_variable hostTurn_;    // the real-time pace's idle waits, the free pace
    TurnSignal hostSignal_;               // the processor is back with the dispatcher
    bool running_ = false;
    std::uint64_t limitUs_ = 0;
    std::uint64_t lastLookUs_ = 0;  // when the dispatcher last asked the run's condition

    std::mutex runTurn_;                   // one Run at a time (taken without the lock)
    std::condition_variable freeChanged_;  // the free pace: every waiter, at every change
};

}  // namespace sim
