// One way of running the device's threads: the deterministic processor (deterministic_cpu.h)
// or the free pace (free_cpu.h). DeviceCpu chooses one at boot and hands every call to it, so
// that each reads top to bottom in its own mode.
//
// Every member is used with the device lock held, unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace sim {

struct DeviceThread;

enum class Pace {
    Fast,      // device time as fast as the host can go
    RealTime,  // device time never ahead of the wall clock
    Free,      // every device thread free on the host's cores, on the free clock
};

class CpuMode {
  public:
    using Lock = std::unique_lock<std::mutex>;
    // A blocked thread is made ready again when this answers true (asked under the lock at
    // each change), or at its deadline; a wait without one wakes at every change.
    using WakeTest = std::function<bool()>;
    enum class RunEnd { Done, TimeUp };
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

    virtual ~CpuMode() = default;

    // What DeviceCpu's members of the same names say (device_cpu.h).
    virtual void SetPace(Pace pace) = 0;
    virtual std::uint64_t NowUs() const = 0;
    virtual void Admit(DeviceThread& thread) = 0;
    virtual void AwaitFirstTurn(Lock& lock, DeviceThread& thread) = 0;
    virtual void Charge(Lock& lock, DeviceThread& thread, const char* function) = 0;
    virtual void Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
                       std::optional<std::uint64_t> untilUs) = 0;
    virtual void Yield(Lock& lock, DeviceThread& thread) = 0;
    [[noreturn]] virtual void Park(Lock& lock, DeviceThread& thread) = 0;
    virtual void Leave(DeviceThread& thread) = 0;
    virtual void Changed() = 0;
    virtual void BeginHostWork(DeviceThread& thread) = 0;
    virtual void EndHostWork(Lock& lock, DeviceThread& thread) = 0;
    virtual RunEnd Run(Lock& lock, const std::function<bool()>& done, std::uint64_t forUs) = 0;
};

}  // namespace sim
