#include "sim/window/dialog_modal_loop.h"

#include "sim/window/dialog_popup_events.h"
#include "sim/window/key_translation.h"
#include "sim/window/window_enable.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_show.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

// Once the loop has ended, nothing more is for the dialog: its wake-up message included.
void DropPostedFor(DeviceThread& thread, HWND dialog) {
    thread.queue.DropPosted([dialog](const MSG& msg) { return msg.hwnd == dialog; });
}

// Escape and Enter pressed in the dialog are its cancel and OK commands, taken instead of
// the keys; their releases go on as they are.
bool TakeDialogKey(ApiCall& call, HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN)) {
        return false;
    }
    if (msg.hwnd == nullptr || !LiesIn(call.device(), msg.hwnd, dialog)) return false;
    CallWindowProcedure(call, dialog, WM_COMMAND, msg.wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0);
    return true;
}

}  // namespace

INT_PTR RunModalLoop(ApiCall& call, HWND handle) {
    Device& device = call.device();
    const DeviceWindow* created = Windows(device).Window(handle);
    if (created == nullptr || !created->dialog) return -1;
    const std::shared_ptr<DialogState> state = created->dialog;
    bool reachedIdle = false;
    for (;;) {
        if (state->ended || Windows(device).Window(handle) == nullptr) break;
        MSG msg{};
        if (!NextMessage(call, &msg, nullptr, 0, 0, true, false)) {
            if (!reachedIdle) {
                reachedIdle = true;
                DeviceWindow* window = Windows(device).Window(handle);
                if (window != nullptr && !window->visible) {
                    ShowDeviceWindow(call, handle, SW_SHOWNORMAL);
                }
                continue;
            }
            NextMessage(call, &msg, nullptr, 0, 0, true, true);
        }
        if (msg.message == WM_QUIT) {
            // The quit ends the dialog as OK and goes on to the thread's own loop.
            call.thread().queue.PostQuit(static_cast<int>(msg.wParam));
            if (!state->ended && Windows(device).Window(handle) != nullptr) {
                state->ended = true;
                state->result = IDOK;
            }
            break;
        }
        if (TakeDialogKey(call, handle, msg)) continue;
        TranslateKey(device, call.thread(), msg);
        if (msg.hwnd != nullptr) {
            CallWindowProcedure(call, msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
    DropPostedFor(call.thread(), handle);
    EnableOwner(call, *state);
    if (Windows(device).Window(handle) != nullptr) {
        NoteDialogClosed(device, handle);
        DestroyWindowTree(call, handle);
    }
    // Destroyed without being ended.
    if (!state->ended) return 0;
    return state->result;
}

void DisableOwner(ApiCall& call, HWND dialog) {
    const DeviceWindow* window = Windows(call.device()).Window(dialog);
    const DeviceWindow* owner =
        window == nullptr ? nullptr : Windows(call.device()).Window(window->owner);
    if (owner == nullptr || (owner->style & WS_DISABLED) != 0) return;
    window->dialog->disabledOwner = owner->handle;
    EnableDeviceWindow(call, owner->handle, false);
}

void EnableOwner(ApiCall& call, DialogState& state) {
    HWND owner = state.disabledOwner;
    state.disabledOwner = nullptr;
    if (owner != nullptr && Windows(call.device()).Window(owner) != nullptr) {
        EnableDeviceWindow(call, owner, true);
    }
}

void WakeModalLoop(Device& device, const DeviceWindow& dialog) {
    DeviceThread* thread = device.Processes().Thread(dialog.tid);
    if (thread == nullptr) return;
    thread->queue.Post(MSG{dialog.handle, WM_NULL, 0, 0, device.TickCount(), {0, 0}});
}

}  // namespace sim
