// Running the low-level keyboard hook chain for one input event, as desktop Win32 does: each
// hook procedure runs on the thread that installed it, while that thread retrieves or waits
// for messages; whoever waits for a hook's answer waits at most the hook timeout.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "sim/device/api_call.h"
#include "sim/device/device.h"
#include "sim/hooks/hook_call.h"

namespace sim {

// The thread waiting for a hook's answer: a program thread, which meanwhile serves what is
// sent to it (its own hook calls among them) with `serveSent`, or the input thread, which has
// nothing to serve. What is sent is served by the window manager, which lies above the hooks.
class HookWaiter {
  public:
    using ServeSent = void (*)(ApiCall& call);
    HookWaiter(ApiCall& call, ServeSent serveSent)
        : device_(call.device()),
          lock_(call.lock()),
          thread_(call.thread()),
          call_(&call),
          serveSent_(serveSent) {}
    HookWaiter(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& inputThread)
        : device_(device), lock_(lock), thread_(inputThread), call_(nullptr) {}

    Device& device() { return device_; }
    DeviceThread& thread() { return thread_; }
    ApiCall* call() { return call_; }
    void Serve();
    // Until a change that `wake` accepts, or device time `untilUs`.
    void Wait(const DeviceCpu::WakeTest& wake, std::optional<std::uint64_t> untilUs);

  private:
    Device& device_;
    std::unique_lock<std::mutex>& lock_;
    DeviceThread& thread_;
    ApiCall* call_;
    ServeSent serveSent_ = nullptr;
};

// Runs an event through the whole chain as it stands now; the answer of the first hook, or
// 0 when there is none (nonzero: the event is consumed).
LRESULT RunHookChain(HookWaiter& waiter, int code, WPARAM wParam, const KBDLLHOOKSTRUCT& record);

// CallNextHookEx: goes on down the chain after the waiter's current hook call.
LRESULT CallNextHook(HookWaiter& waiter, int code, WPARAM wParam, LPARAM lParam);

// Makes a hook call that was handed to the calling thread, and answers it.
void ServeHookCall(ApiCall& call, const std::shared_ptr<HookCall>& hookCall);

}  // namespace sim
