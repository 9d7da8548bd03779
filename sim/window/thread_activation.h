// Who is active and who has the keyboard focus on each thread: Win32 keeps both per thread.
// Anyone may ask; only the activation rules (activation.h) change them, as each change owes
// its messages. Lock held.
#pragma once

#include <cstdint>
#include <map>

#include "platform.h"

namespace sim {

class ApiCall;
class Device;
struct DeviceThread;

class ThreadActivation {
  public:
    // The thread's active window and its focus window; null for none.
    HWND Active(std::uint32_t tid) const { return Of(tid).active; }
    HWND Focus(std::uint32_t tid) const { return Of(tid).focus; }

  private:
    friend void SetThreadFocus(Device& device, ApiCall* call, DeviceThread& thread, HWND focus);
    friend void SetThreadActive(Device& device, ApiCall* call, DeviceThread& thread, HWND window);
    friend void ForgetWindow(Device& device, HWND window);

    struct ThreadWindows {
        HWND active = nullptr;
        HWND focus = nullptr;
    };

    const ThreadWindows& Of(std::uint32_t tid) const;
    void SetActive(std::uint32_t tid, HWND window) { threads_[tid].active = window; }
    void SetFocus(std::uint32_t tid, HWND window) { threads_[tid].focus = window; }
    // No thread's activation or focus refers to the window any longer.
    void Forget(HWND window);

    std::map<std::uint32_t, ThreadWindows> threads_;
};

}  // namespace sim
