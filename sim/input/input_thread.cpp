#include "sim/input/input_thread.h"

#include "sim/device/device.h"
#include "sim/device/key_event_fields.h"
#include "sim/hooks/hook_chain.h"
#include "sim/text/event_names.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// The window that gets a key: the focus window of the foreground thread, else its active
// window; the soft keys go to the menu bar of the foreground window (or of the window that
// owns it), Back to the foreground window's own menu bar, and HOME to the Home screen.
HWND KeyTarget(Device& device, BYTE vk) {
    if (vk == VK_THOME && Windows(device).HomeScreen() != nullptr)
        return Windows(device).HomeScreen();
    HWND target = Windows(device).Foreground();
    if (vk == VK_TSOFT1 || vk == VK_TSOFT2) {
        for (HWND handle = target; handle != nullptr;) {
            const DeviceWindow* window = Windows(device).Window(handle);
            if (window == nullptr) break;
            if (window->menuBar != nullptr) return window->menuBar;
            handle = window->owner;
        }
        return target;
    }
    // Back goes to the soft-key bar of the window in front, not of its owner: a dialog has
    // none, and its own loop cancels it.
    if (vk == VK_TBACK) {
        const DeviceWindow* window = Windows(device).Window(target);
        if (window != nullptr && Windows(device).Window(window->menuBar) != nullptr) {
            return window->menuBar;
        }
    }
    const DeviceThread* thread = device.Processes().Thread(Windows(device).ForegroundThread());
    if (thread != nullptr) {
        const HWND focus = Windows(device).Activation().Focus(thread->tid);
        if (Windows(device).Window(focus) != nullptr) return focus;
    }
    return target;
}

void Deliver(Device& device, const InputEvent& event) {
    bool up = (event.flags & KEYEVENTF_KEYUP) != 0;
    if (!up && (event.flags & KEYEVENTF_SILENT) == 0 && device.Input().KeyClicksOn()) {
        device.Emit(events::kClick, {{"vk", std::int64_t{event.vk}}});
    }
    // Bit 30 of a press tells whether the key was down already (a repeat).
    const bool wasDown = device.Input().SetKeyDown(event.vk, !up);
    HWND target = KeyTarget(device, event.vk);
    DeviceWindow* window = Windows(device).Window(target);
    if (window == nullptr) return;
    DeviceThread* thread = device.Processes().Thread(window->tid);
    if (thread == nullptr) return;
    LPARAM lParam = 1 | (static_cast<LPARAM>(event.scan) << 16);
    if ((event.flags & KEYEVENTF_EXTENDEDKEY) != 0) lParam |= LPARAM{1} << 24;
    if (up) lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    if (!up && wasDown) lParam |= LPARAM{1} << 30;
    const UINT message = up ? WM_KEYUP : WM_KEYDOWN;
    thread->queue.PostInput(MSG{target, message, event.vk, lParam, device.TickCount(), {0, 0}});
}

}  // namespace

void ProcessInputEvent(HookWaiter& waiter, const InputEvent& event) {
    Device& device = waiter.device();
    bool up = (event.flags & KEYEVENTF_KEYUP) != 0;
    KBDLLHOOKSTRUCT record = {};
    record.vkCode = event.vk;
    record.scanCode = event.scan;
    record.flags = (event.injected ? LLKHF_INJECTED : 0) | (up ? LLKHF_UP : 0) |
                   ((event.flags & KEYEVENTF_EXTENDEDKEY) != 0 ? LLKHF_EXTENDED : 0);
    record.time = device.TickCount();
    record.dwExtraInfo = event.extraInfo;
    LRESULT consumed = RunHookChain(waiter, HC_ACTION, up ? WM_KEYUP : WM_KEYDOWN, record);
    if (consumed == 0) {
        Deliver(device, event);
    } else {
        device.Emit(events::kKeyConsumed, ConsumedKeyFields(!up, event.vk));
    }
}

DWORD RunInputThread() {
    Device& device = Device::Get();
    DeviceThread* self = CurrentThread();
    std::unique_lock lock(device.mutex);
    for (;;) {
        while (!device.Input().HasWaiting()) {
            self->Enter(ThreadState::WaitingForMessage);
            device.cpu.Block(lock, *self, [&] { return device.Input().HasWaiting(); });
        }
        self->state = ThreadState::Running;
        // Taking an event is the input thread's platform call: it costs time, and may end its
        // turn.
        device.cpu.Charge(lock, *self, "input");
        InputEvent event = device.Input().Take();
        HookWaiter waiter(device, lock, *self);
        ProcessInputEvent(waiter, event);
        device.Input().Finished();
    }
}

}  // namespace sim
