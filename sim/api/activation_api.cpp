// Activation, keyboard focus and the foreground: each thread's own active and focus window.
#include "sim/device/api_call.h"
#include "sim/window/activation.h"
#include "sim/window/window_manager.h"

using namespace sim;

namespace {

HWND StripOwnedWindowsBit(HWND window, bool* hadBit) {
    auto value = reinterpret_cast<std::uintptr_t>(window);
    *hadBit = (value & 1) != 0;
    return reinterpret_cast<HWND>(value & ~std::uintptr_t{1});
}

// Whether the calling thread's application may bring its windows forward: it owns the
// foreground window, or there is none.
bool InForeground(ApiCall& call) {
    const DeviceWindow* front = Windows(call.device()).Window(Windows(call.device()).Foreground());
    return front == nullptr || front->pid == call.thread().pid;
}

bool InDisabledWindow(const Device& device, HWND handle) {
    for (const DeviceWindow* window = Windows(device).Window(handle); window != nullptr;
         window = window->IsTopLevel() ? nullptr : Windows(device).Window(window->parent)) {
        if ((window->style & WS_DISABLED) != 0) return true;
    }
    return false;
}

HWND Existing(const Device& device, HWND window) {
    return Windows(device).Window(window) == nullptr ? nullptr : window;
}

}  // namespace

HWND WINAPI GetForegroundWindow() {
    ApiCall call("GetForegroundWindow");
    // Null, as while a window is losing activation.
    if (call.Failed(ERROR_SUCCESS)) return nullptr;
    return Windows(call.device()).Foreground();
}

BOOL WINAPI SetForegroundWindow(HWND handle) {
    ApiCall call("SetForegroundWindow");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    Device& device = call.device();
    bool withOwned = false;
    HWND target = StripOwnedWindowsBit(handle, &withOwned);
    DeviceWindow* window = Windows(device).Window(target);
    if (window == nullptr || !window->IsTopLevel()) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (withOwned) {
        // The owner comes forward with its owned window, just behind it.
        const DeviceWindow* popup = Windows(device).Window(window->lastActivePopup);
        if (popup != nullptr && popup->owner == target && popup->visible) target = popup->handle;
    }
    MakeForeground(device, &call, target);
    return TRUE;
}

HWND WINAPI GetActiveWindow() {
    ApiCall call("GetActiveWindow");
    return Existing(call.device(), Windows(call.device()).Activation().Active(call.thread().tid));
}

HWND WINAPI SetActiveWindow(HWND handle) {
    ApiCall call("SetActiveWindow");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return nullptr;
    Device& device = call.device();
    DeviceThread& thread = call.thread();
    const HWND previous = Existing(device, Windows(device).Activation().Active(thread.tid));
    const DeviceWindow* window = Windows(device).Window(handle);
    if (handle != nullptr && window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window != nullptr && !window->IsTopLevel()) {
        // Windows CE answers null for a child window and clears the last error.
        call.SetLastError(ERROR_SUCCESS);
        return nullptr;
    }
    // Another thread's window leaves the calling thread without an active window, as null
    // does (Windows CE).
    if (window == nullptr || window->tid != thread.tid) {
        if (Windows(device).ForegroundThread() == thread.tid) {
            MakeForeground(device, &call, nullptr);
        } else {
            SetThreadActive(device, &call, thread, nullptr);
        }
        return previous;
    }
    // An application in the background activates nothing (Windows CE).
    if (!InForeground(call)) return previous;
    MakeForeground(device, &call, handle);
    return previous;
}

HWND WINAPI GetFocus() {
    ApiCall call("GetFocus");
    return Existing(call.device(), Windows(call.device()).Activation().Focus(call.thread().tid));
}

HWND WINAPI SetFocus(HWND handle) {
    ApiCall call("SetFocus");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return nullptr;
    Device& device = call.device();
    DeviceThread& thread = call.thread();
    if (handle == nullptr) {
        const HWND previous = Existing(device, Windows(device).Activation().Focus(thread.tid));
        SetThreadFocus(device, &call, thread, nullptr);
        return previous;
    }
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->tid != thread.tid) {
        call.SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A disabled window takes no keys, nor does anything that lies in one.
    if (InDisabledWindow(device, handle)) return nullptr;
    // The window's top-level window is activated first; in the background only within the
    // thread, without the foreground.
    const HWND top = TopLevelOf(device, handle);
    if (top != nullptr && Windows(device).Activation().Active(thread.tid) != top) {
        if (InForeground(call) || Windows(device).ForegroundThread() == thread.tid) {
            MakeForeground(device, &call, top);
        } else {
            Windows(device).PlaceWindow(top, HWND_TOP);
            SetThreadActive(device, &call, thread, top);
        }
    }
    if (Windows(device).Window(handle) == nullptr) return nullptr;
    const HWND previous = Existing(device, Windows(device).Activation().Focus(thread.tid));
    SetThreadFocus(device, &call, thread, handle);
    return previous;
}
