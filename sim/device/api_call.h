// The frame of every platform operation: takes the device lock, parks threads of ended
// processes, records the call in the trace and applies injected faults.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "sim/device/device.h"

namespace sim {

class ApiCall {
  public:
    explicit ApiCall(const char* function);
    ~ApiCall();
    ApiCall(const ApiCall&) = delete;
    ApiCall& operator=(const ApiCall&) = delete;

    Device& device() { return device_; }
    DeviceThread& thread() { return *thread_; }
    std::uint32_t pid() const { return thread_->pid; }
    DeviceProcess& process() { return *device_.Processes().Process(thread_->pid); }
    std::unique_lock<std::mutex>& lock() { return lock_; }

    // Whether an injected fault makes this call fail. Sets the last error to the fault's
    // code, or to `usualError` when the fault names none.
    bool Failed(DWORD usualError);
    void Detail(std::string detail);
    void SetLastError(DWORD error) { thread_->lastError = error; }

    // Runs `call` with the lock released: for window, dialog and hook procedures.
    template <typename Call>
    auto Unlocked(Call&& call) {
        struct Relock {
            std::unique_lock<std::mutex>& lock;
            ~Relock() { lock.lock(); }
        } relock{lock_};
        lock_.unlock();
        return call();
    }

    // Runs `work` with the lock released, as host work (see DeviceCpu::HostWork): for saves to
    // the host's disk.
    template <typename Work>
    auto HostWork(Work&& work) {
        return device_.cpu.HostWork(lock_, *thread_, std::forward<Work>(work));
    }

    // Gives the processor up until a change that `wake` accepts (any change, without one) or
    // until device time `untilUs`; parks the thread if its process ends meanwhile.
    void Wait(DeviceCpu::WakeTest wake = {}, std::optional<std::uint64_t> untilUs = std::nullopt);
    // Waits until device time `untilUs` whatever changes meanwhile.
    void SleepUntil(std::uint64_t untilUs);
    void ParkIfEnded();

  private:
    Device& device_;
    std::unique_lock<std::mutex> lock_;
    DeviceThread* thread_;
    std::optional<std::uint32_t> fault_;
    std::optional<std::uint32_t> leavesError_;
    std::size_t traceIndex_;
};

std::string HandleText(const void* handle);
std::string TextArg(const WCHAR* text);
// A rectangle as the trace writes it: {left,top,right,bottom}, or NULL.
std::string RectText(const RECT* rect);

}  // namespace sim
