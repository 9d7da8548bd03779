#include "sim/window/activation.h"

#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_tree.h"

namespace sim {

void NotifyWindow(Device& device, ApiCall* call, HWND handle, UINT message, WPARAM wParam,
                  LPARAM lParam) {
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) return;
    if (call != nullptr && window->tid == call->thread().tid) {
        CallWindowProcedure(*call, handle, message, wParam, lParam);
        return;
    }
    DeviceThread* target = device.Processes().Thread(window->tid);
    if (target == nullptr || target->state == ThreadState::Exited ||
        target->state == ThreadState::Parked) {
        return;
    }
    auto sent = std::make_shared<SentMessage>();
    *sent = SentMessage{handle, message, wParam, lParam, 0, false, nullptr, {}};
    target->queue.Send(sent);
}

HWND TopLevelOf(const Device& device, HWND handle) {
    for (std::size_t steps = 0; handle != nullptr && steps <= Windows(device).All().size();
         ++steps) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr) return nullptr;
        if (window->IsTopLevel()) return handle;
        handle = window->parent;
    }
    return nullptr;
}

void SetThreadFocus(Device& device, ApiCall* call, DeviceThread& thread, HWND focus) {
    ThreadActivation& activation = Windows(device).Activation();
    HWND old = activation.Focus(thread.tid);
    if (old == focus) return;
    activation.SetFocus(thread.tid, focus);
    NotifyWindow(device, call, old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(focus), 0);
    if (focus != nullptr && activation.Focus(thread.tid) == focus) {
        NotifyWindow(device, call, focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
}

void SetThreadActive(Device& device, ApiCall* call, DeviceThread& thread, HWND window) {
    ThreadActivation& activation = Windows(device).Activation();
    HWND old = activation.Active(thread.tid);
    if (old == window) return;
    activation.SetActive(thread.tid, window);
    // The frame hears first, then the window.
    NotifyWindow(device, call, old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(window));
    NotifyWindow(device, call, old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    if (window != nullptr && activation.Active(thread.tid) == window) {
        NotifyWindow(device, call, window, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    }
    if (window != nullptr && activation.Active(thread.tid) == window) {
        NotifyWindow(device, call, window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    // A handler may have moved the activation meanwhile; then that move set the focus.
    if (activation.Active(thread.tid) != window) return;
    if (window == nullptr) {
        SetThreadFocus(device, call, thread, nullptr);
    } else if (!LiesIn(device, activation.Focus(thread.tid), window)) {
        SetThreadFocus(device, call, thread, window);
    }
}

namespace {

// The activation passes between threads: every top-level window of the thread tells its
// application that it becomes active or inactive.
void TellApplication(Device& device, ApiCall* call, const DeviceThread& thread, bool active) {
    std::vector<HWND> windows;
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window != nullptr && window->tid == thread.tid && !window->IsMenuBar()) {
            windows.push_back(handle);
        }
    }
    for (HWND handle : windows) {
        NotifyWindow(device, call, handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

}  // namespace

void MakeForeground(Device& device, ApiCall* call, HWND handle) {
    const DeviceWindow* window = Windows(device).Window(handle);
    if (handle != nullptr && (window == nullptr || !window->IsTopLevel())) return;
    if (window != nullptr) Windows(device).PlaceWindow(handle, HWND_TOP);
    DeviceThread* newThread = window == nullptr ? nullptr : device.Processes().Thread(window->tid);
    DeviceThread* oldThread = device.Processes().Thread(Windows(device).ForegroundThread());
    Windows(device).SetForegroundThread(newThread == nullptr ? 0 : newThread->tid);
    Windows(device).SetForeground(handle);
    if (oldThread != nullptr && oldThread != newThread) {
        SetThreadActive(device, call, *oldThread, nullptr);
        TellApplication(device, call, *oldThread, false);
    }
    if (newThread != nullptr && newThread != oldThread) {
        TellApplication(device, call, *newThread, true);
    }
    if (newThread != nullptr) SetThreadActive(device, call, *newThread, handle);
    // The handlers may have activated something else of the foreground thread.
    if (newThread != nullptr && Windows(device).ForegroundThread() == newThread->tid) {
        Windows(device).SetForeground(Windows(device).Activation().Active(newThread->tid));
    }
}

void PassActivationFrom(Device& device, ApiCall* call, HWND handle) {
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) return;
    DeviceThread* thread = device.Processes().Thread(window->tid);
    if (thread == nullptr) return;
    const ThreadActivation& activation = Windows(device).Activation();
    if (!window->IsTopLevel()) {
        // A child that goes hands the focus it holds to its parent.
        if (LiesIn(device, activation.Focus(thread->tid), handle)) {
            SetThreadFocus(device, call, *thread, window->parent);
        }
        return;
    }
    if (activation.Active(thread->tid) == handle) {
        if (Windows(device).Foreground() == handle) {
            MakeForeground(device, call, Windows(device).NextForegroundCandidate(handle));
        } else {
            SetThreadActive(device, call, *thread, nullptr);
        }
    }
    if (LiesIn(device, activation.Focus(thread->tid), handle))
        SetThreadFocus(device, call, *thread, nullptr);
}

void ForgetWindow(Device& device, HWND handle) {
    Windows(device).Activation().Forget(handle);
}

}  // namespace sim
