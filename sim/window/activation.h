// Activation and keyboard focus, as Win32 keeps them: each thread has an active window and a
// focus window of its own; the foreground window is the active window of the foreground
// thread. Changes send WM_ACTIVATE (the other window in lParam when both belong to one
// thread, else null), then WM_KILLFOCUS and WM_SETFOCUS.
//
// Messages to the calling thread's windows are sent at once; those to another thread's
// windows wait in its queue of sent messages, without the caller waiting for them. `call`
// may be null when no device thread is calling (a thread or process ended): then every
// message waits in its thread's queue. Lock held.
#pragma once

#include "sim/device/api_call.h"

namespace sim {

// Sends a message that nobody waits for the answer to.
void NotifyWindow(Device& device, ApiCall* call, HWND window, UINT message, WPARAM wParam,
                  LPARAM lParam);

// The top-level window that `window` is, or that it lies in.
HWND TopLevelOf(const Device& device, HWND window);

// Moves the thread's keyboard focus.
void SetThreadFocus(Device& device, ApiCall* call, DeviceThread& thread, HWND focus);

// Makes `window` (one of the thread's top-level windows, or null) the thread's active window;
// the focus goes to it unless it already lies in it. The foreground does not change.
void SetThreadActive(Device& device, ApiCall* call, DeviceThread& thread, HWND window);

// Makes the window's thread the foreground thread and the window its active window, brought
// to the front; null leaves no foreground window.
void MakeForeground(Device& device, ApiCall* call, HWND window);

// The window is going (hidden or destroyed): a thread's activation and focus leave it, and
// when it was the foreground window the foreground passes on (to its visible owner, else to
// the frontmost visible top-level window).
void PassActivationFrom(Device& device, ApiCall* call, HWND window);

// A window is removed without messages to it: nothing refers to it any longer.
void ForgetWindow(Device& device, HWND window);

}  // namespace sim
