#include "sim/window/window_procedure.h"

#include "sim/device/key_event_fields.h"
#include "sim/hooks/hook_chain.h"
#include "sim/text/event_names.h"
#include "sim/window/dialog_popup_events.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_removal.h"
#include "sim/window/window_show.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

void ReportReceived(Device& device, const DeviceWindow& window, UINT message, WPARAM wParam) {
    // Keys as any window's, the Home screen's too: a script can show that a key went on there.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
        message == WM_SYSKEYUP) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
        device.Emit(events::kKey,
                    WindowKeyFields(window.handle, Narrow(window.windowClass.name), down,
                                    static_cast<std::uint32_t>(wParam), system));
    } else if (message == WM_COMMAND && !device.Processes().IsSystem(window.pid)) {
        device.Emit(events::kCommand, {{"hwnd", HandleNumber(window.handle)},
                                       {"id", static_cast<std::int64_t>(wParam)}});
    }
}

bool ForWindow(const Device& device, HWND target, HWND filter) {
    if (filter == nullptr) return true;
    // The special value is tested before the window comparison because it names no window; it
    // takes just the messages that have none.
    if (filter == kThreadMessagesOnly) return target == nullptr;
    return target != nullptr && LiesIn(device, target, filter);
}

// A key taken while the thread has no focus window is a system key of its active window.
void AsSystemKeyWithoutFocus(const Device& device, const DeviceThread& thread, MSG* msg) {
    // Only the caller's copy changes, after the filters have matched the key as it was queued.
    // With a focus window the key stays as it is, and so it does when the thread has no active
    // window either.
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return;
    const ThreadActivation& activation = Windows(device).Activation();
    if (Windows(device).Window(activation.Focus(thread.tid)) != nullptr) return;
    if (Windows(device).Window(activation.Active(thread.tid)) == nullptr) return;
    msg->hwnd = activation.Active(thread.tid);
    msg->message = msg->message == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
}

bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
    // Both limits 0 mean no filter; otherwise both ends are included, so 0x100 to 0x101 takes
    // WM_KEYDOWN and WM_KEYUP.
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

}  // namespace

LRESULT CallWindowProcedure(ApiCall& call, HWND handle, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    // A window that is gone or belongs to another thread answers 0 without a call. SendDestroy and
    // SendNcDestroy rely on this for children that went away after they were listed.
    if (window == nullptr || window->tid != call.thread().tid) return 0;
    WNDPROC proc = window->windowClass.proc;
    ReportReceived(device, *window, message, wParam);
    if (proc == nullptr) return 0;
    return call.Unlocked([&] { return proc(handle, message, wParam, lParam); });
}

void ServeSentMessages(ApiCall& call) {
    MessageQueue& queue = call.thread().queue;
    while (std::shared_ptr<SentMessage> sent = queue.TakeSent()) {
        if (sent->hookCall) {
            ServeHookCall(call, sent->hookCall);
            continue;
        }
        sent->Answer(
            CallWindowProcedure(call, sent->window, sent->message, sent->wParam, sent->lParam));
    }
}

LRESULT SendToWindow(ApiCall& call, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->tid == call.thread().tid) {
        return CallWindowProcedure(call, handle, message, wParam, lParam);
    }
    DeviceThread* target = device.Processes().Thread(window->tid);
    if (target == nullptr) return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->window = handle;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    target->queue.Send(sent);

    DeviceThread& self = call.thread();
    ThreadState before = self.state;
    self.Enter(ThreadState::WaitingForReply);
    auto gone = [target] {
        return target->state == ThreadState::Exited || target->state == ThreadState::Parked;
    };
    while (!sent->done) {
        ServeSentMessages(call);
        if (sent->done || gone()) break;
        self.waitingFor = "the reply to message " + std::to_string(message) + " from thread " +
                          std::to_string(target->tid);
        call.Wait([&] { return sent->done || gone() || self.queue.HasSent(); });
    }
    self.waitingFor.clear();
    self.state = before;
    return sent->done ? sent->result : 0;
}

namespace {

// The next message that is already there for the calling thread: posted, then quit, then
// paint.
bool TakeMessage(Device& device, DeviceThread& thread, MSG* msg, HWND filter, UINT filterMin,
                 UINT filterMax, bool remove) {
    MessageQueue& queue = thread.queue;
    const auto matches = [&](const MSG& queued) {
        return ForWindow(device, queued.hwnd, filter) &&
               InFilter(queued.message, filterMin, filterMax);
    };
    if (std::optional<MSG> posted = queue.FirstPosted(matches, remove)) {
        *msg = *posted;
        return true;
    }
    if (std::optional<int> quitCode = queue.Quit(remove)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*quitCode), 0, device.TickCount(), {0, 0}};
        return true;
    }
    if (std::optional<MSG> input = queue.FirstInput(matches, remove)) {
        *msg = *input;
        AsSystemKeyWithoutFocus(device, thread, msg);
        return true;
    }
    if (InFilter(WM_PAINT, filterMin, filterMax)) {
        for (const auto& [value, window] : Windows(device).All()) {
            if (window.tid != thread.tid || !window.update.NeedsPaint() || !window.visible)
                continue;
            if (!ForWindow(device, window.handle, filter)) continue;
            *msg = MSG{window.handle, WM_PAINT, 0, 0, device.TickCount(), {0, 0}};
            return true;
        }
    }
    return false;
}

}  // namespace

// Looks with the filter that NextMessage stored in the thread and leaves the queues untouched, so
// it can be tested repeatedly as a wait condition.
bool HasMessage(Device& device, DeviceThread& thread) {
    MSG msg;
    return TakeMessage(device, thread, &msg, thread.waitWindow, thread.waitMin, thread.waitMax,
                       false);
}

bool NextMessage(ApiCall& call, MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove,
                 bool wait) {
    Device& device = call.device();
    DeviceThread& thread = call.thread();
    const ThreadState before = thread.state;
    for (;;) {
        thread.lastRetrieved = device.Now();
        if (thread.queue.HasSent()) {
            // Window procedures run meanwhile: the thread is not waiting.
            thread.state = before;
            ServeSentMessages(call);
        }
        bool found = TakeMessage(device, thread, msg, filter, filterMin, filterMax, remove);
        if (found || !wait) {
            thread.state = before;
            return found;
        }
        // Announced once: a waiter that wakes to find nothing for it waits on quietly, so that
        // threads waiting for messages never keep waking one another.
        if (thread.state != ThreadState::WaitingForMessage) {
            thread.waitWindow = filter;
            thread.waitMin = filterMin;
            thread.waitMax = filterMax;
            thread.Enter(ThreadState::WaitingForMessage);
        }
        call.Wait([&] { return thread.queue.HasSent() || HasMessage(device, thread); });
    }
}

namespace {

// Collects handles first instead of sending while it walks the table, since procedures may add or
// remove windows.
std::vector<HWND> ChildrenOf(const Device& device, HWND handle) {
    std::vector<HWND> children;
    for (const auto& [value, other] : Windows(device).All()) {
        if (other.parent == handle) children.push_back(other.handle);
    }
    return children;
}

// WM_DESTROY goes to the window first, then to its children, which all still exist.
void SendDestroy(ApiCall& call, HWND handle) {
    CallWindowProcedure(call, handle, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(call.device(), handle)) SendDestroy(call, child);
}

// WM_NCDESTROY goes to the children first, the window last.
void SendNcDestroy(ApiCall& call, HWND handle) {
    for (HWND child : ChildrenOf(call.device(), handle)) SendNcDestroy(call, child);
    CallWindowProcedure(call, handle, WM_NCDESTROY, 0, 0);
}

}  // namespace

void DestroyWindowTree(ApiCall& call, HWND handle) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
    std::vector<HWND> owned;
    for (const auto& [value, other] : Windows(device).All()) {
        if (other.owner == handle) owned.push_back(other.handle);
    }
    for (HWND child : owned) {
        DeviceWindow* other = Windows(device).Window(child);
        if (other == nullptr) continue;
        if (other->tid == call.thread().tid) {
            DestroyWindowTree(call, child);
        } else {
            other->owner = nullptr;  // a thread destroys only its own windows
        }
    }
    // A dialog destroyed without its end leaves the screen all the same.
    NoteDialogClosed(device, handle);
    HideForDestroy(call, handle);
    if (Windows(device).Window(handle) == nullptr) return;
    SendDestroy(call, handle);
    // Out of the window order, so that the window search no longer finds it.
    Windows(device).TakeOutOfZOrder(handle);
    SendNcDestroy(call, handle);
    RemoveWindow(device, handle);
}

}  // namespace sim
