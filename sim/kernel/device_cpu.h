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
// The pace is chosen once, at boot: the deterministic processor (deterministic_cpu.h) serves
// the fast and the real-time pace, the free pace is a class of its own (free_cpu.h).
//
// Every member is used with the device lock held, unless it says otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "sim/kernel/cpu_mode.h"

namespace sim {

struct DeviceThread;

// Free when QUORVEL_DEVICE_PACE is "free" (the ThreadSanitizer build's tests set it), real
// time when it is "real", fast otherwise.
Pace PaceFromEnvironment();

class DeviceCpu {
  public:
    using Lock = CpuMode::Lock;
    using WakeTest = CpuMode::WakeTest;

    // What one platform call costs the calling thread: a call into the window manager on a
    // phone's 200 MHz ARM, with its trap and checks, is tens of microseconds.
    static constexpr std::uint64_t kCallCostUs = 100;
    // Windows CE's default quantum.
    static constexpr std::uint64_t kQuantumUs = 100'000;
    // How much device time may pass between two looks of the dispatcher at what its run waits
    // for: threads hand the processor straight on in between.
    static constexpr std::uint64_t kLookEveryUs = 1000;
    // Once, before anything runs. A seed makes each switch choose among the ready threads of
    // the highest priority by it, instead of the one that became ready first. A device thread
    // that runs `watchdog` of host time without a platform call ends the run: it would hold
    // the one processor for good.
    void Configure(Pace pace, std::optional<std::uint64_t> seed,
                   std::chrono::milliseconds watchdog);
    // Between fast and real time; device time goes on from where it is.
    void SetPace(Pace pace) { mode_->SetPace(pace); }
    // Device time since boot.
    std::uint64_t NowUs() const { return mode_->NowUs(); }

    // --- Device threads --------------------------------------------------------------------
    // A new thread: ready, in line behind those that are ready already.
    void Admit(DeviceThread& thread) { mode_->Admit(thread); }
    // On the new thread's host thread, before its body: waits until it holds the processor.
    void AwaitFirstTurn(Lock& lock, DeviceThread& thread) { mode_->AwaitFirstTurn(lock, thread); }
    // At every platform call: the call's cost, and the processor handed on when the thread's
    // turn is over.
    void Charge(Lock& lock, DeviceThread& thread, const char* function) {
        mode_->Charge(lock, thread, function);
    }
    // Gives the processor up until `wake` answers true (at a change) or `untilUs` of device
    // time has come; returns holding the processor again.
    void Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
               std::optional<std::uint64_t> untilUs = std::nullopt) {
        mode_->Block(lock, thread, wake, untilUs);
    }
    // Sleep(0): the rest of the quantum to threads of the same priority.
    void Yield(Lock& lock, DeviceThread& thread) { mode_->Yield(lock, thread); }
    // Runs `work` with the lock released: host work such as a save to the host's disk. A
    // quick one keeps the processor, so that device time stands still for it and runs stay
    // the same; one slower than kHostWorkPatience gives the processor up, as a thread blocked
    // on a slow disk does, and takes its turn again once its work is done.
    template <typename Work>
    auto HostWork(Lock& lock, DeviceThread& thread, Work&& work) {
        mode_->BeginHostWork(thread);
        struct End {
            CpuMode& mode;
            Lock& lock;
            DeviceThread& thread;
            ~End() {
                lock.lock();
                mode.EndHostWork(lock, thread);
            }
        } end{*mode_, lock, thread};
        lock.unlock();
        return work();
    }
    static constexpr std::chrono::seconds kHostWorkPatience{1};
    // The thread never runs again: its process has ended. Does not return.
    [[noreturn]] void Park(Lock& lock, DeviceThread& thread) {
        mode_->Park(lock, thread);
        std::abort();  // not reached: a virtual call's [[noreturn]] is lost on the compiler
    }
    // The thread's body has returned: the processor goes on.
    void Leave(DeviceThread& thread) { mode_->Leave(thread); }
    // A change of device state: blocked threads whose wait it may end become ready.
    void Changed() { mode_->Changed(); }

    // --- The driver --------------------------------------------------------------------------
    using RunEnd = CpuMode::RunEnd;
    // Runs the device until `done` answers true (asked with the lock released, at the start and
    // each time the processor changes hands) or `forUs` of device time have passed. Runs of
    // several host threads take turns.
    RunEnd Run(Lock& lock, const std::function<bool()>& done, std::uint64_t forUs) {
        return mode_->Run(lock, done, forUs);
    }

  private:
    std::unique_ptr<CpuMode> mode_;
};

}  // namespace sim
