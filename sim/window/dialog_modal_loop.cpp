#include "sim/window/dialog_modal_loop.h"

#include "sim/window/dialog_popup_events.h"
#include "sim/window/key_translation.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_show.h"

namespace sim {

namespace {

// Once the loop has ended, nothing more is for the dialog: its wake-up message included.
void DropPostedFor(DeviceThread& thread, HWND dialog) {
    std::erase_if(thread.queue.posted, [dialog](const MSG& msg) { return msg.hwnd == dialog; });
}

}  // namespace

INT_PTR RunModalLoop(ApiCall& call, HWND handle) {
    Device& device = call.device();
    const DeviceWindow* created = device.Window(handle);
    if (created == nullptr || !created->dialog) return -1;
    const std::shared_ptr<DialogState> state = created->dialog;
    bool reachedIdle = false;
    for (;;) {
        if (state->ended || device.Window(handle) == nullptr) break;
        MSG msg{};
        if (!NextMessage(call, &msg, nullptr, 0, 0, true, false)) {
            if (!reachedIdle) {
                reachedIdle = true;
                DeviceWindow* window = device.Window(handle);
                if (window != nullptr && !window->visible) {
                    ShowDeviceWindow(call, handle, SW_SHOWNORMAL);
                }
                continue;
            }
            NextMessage(call, &msg, nullptr, 0, 0, true, true);
        }
        if (msg.message == WM_QUIT) {
            // The quit ends the dialog and goes on to the thread's own loop.
            call.thread().queue.quitPosted = true;
            call.thread().queue.quitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateKey(device, call.thread(), msg);
        if (msg.hwnd != nullptr) {
            CallWindowProcedure(call, msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
    DropPostedFor(call.thread(), handle);
    if (device.Window(handle) != nullptr) {
        NoteDialogClosed(device, handle);
        DestroyWindowTree(call, handle);
    }
    if (!state->ended) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return state->result;
}

void WakeModalLoop(Device& device, const DeviceWindow& dialog) {
    DeviceThread* thread = device.Thread(dialog.tid);
    if (thread == nullptr) return;
    thread->queue.posted.push_back(MSG{dialog.handle, WM_NULL, 0, 0, device.TickCount(), {0, 0}});
    device.cpu.Changed();
}

}  // namespace sim
