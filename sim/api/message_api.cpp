// Message operations: the thread's queue, dispatch, sending across threads.
#include "sim/device/api_call.h"
#include "sim/window/key_translation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_paint.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_show.h"

using namespace sim;

namespace {

// A filter naming a window that is not there (any more) takes nothing.
bool FilterIsGone(ApiCall& call, HWND filter) {
    // Null and kThreadMessagesOnly are filters that name no window, so they pass without a lookup.
    // Any other value must be a window that exists now.
    if (filter == nullptr || filter == kThreadMessagesOnly ||
        Windows(call.device()).Window(filter)) {
        return false;
    }
    call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return true;
}

}  // namespace

BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    ApiCall call("GetMessageW");
    // The platform's -1: the record is left as it was.
    if (call.Failed(ERROR_INVALID_PARAMETER)) return -1;
    if (FilterIsGone(call, window)) return -1;
    // The result is not tested, and `msg` is read straight afterwards, so this call must not come
    // back without a message. The last argument is what sets it apart from PeekMessageW, which may
    // return with none.
    NextMessage(call, msg, window, filterMin, filterMax, true, true);
    // WM_QUIT is delivered in the record like any message, and only the FALSE ends the caller's
    // loop. The -1 above is nonzero, so a loop that tests only for zero goes on after an error.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    ApiCall call("PeekMessageW");
    if (FilterIsGone(call, window)) return FALSE;
    // Only the PM_REMOVE bit of `remove` counts; without it the message stays in the queue.
    return NextMessage(call, msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0, false)
               ? TRUE
               : FALSE;
}

// Every key message counts as translated; see TranslateKey.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    ApiCall call("TranslateMessage");
    if (msg == nullptr) return FALSE;
    return TranslateKey(call.device(), call.thread(), *msg) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    ApiCall call("DispatchMessageW");
    // A message posted to a thread has no window, hence no procedure to call.
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return CallWindowProcedure(call, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    ApiCall call("PostQuitMessage");
    call.Detail(std::to_string(exitCode));
    call.thread().queue.PostQuit(exitCode);
}

BOOL WINAPI PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    ApiCall call("PostMessageW");
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return FALSE;
    Device& device = call.device();
    // A null handle posts to the calling thread itself. Otherwise the message goes to the queue of
    // the thread that owns the window, which may belong to another process.
    DeviceThread* thread = &call.thread();
    if (handle != nullptr) {
        DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr) {
            call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = device.Processes().Thread(window->tid);
    }
    if (thread == nullptr) return FALSE;
    // The parameters are stored as plain numbers, so memory that one of them points to must stay
    // valid until the message is handled.
    thread->queue.Post(MSG{handle, message, wParam, lParam, device.TickCount(), {0, 0}});
    return TRUE;
}

LRESULT WINAPI SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    ApiCall call("SendMessageW");
    call.Detail(HandleText(handle) + ", " + std::to_string(message) + ", " +
                std::to_string(wParam) + ", " + std::to_string(lParam));
    // In contrast to PostMessageW, the caller gets the message's result back and not just word
    // that it was queued.
    return SendToWindow(call, handle, message, wParam, lParam);
}

namespace {

// The window's text, kept as its title: WM_GETTEXT copies what fits with a terminator.
LRESULT WindowTextMessage(ApiCall& call, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return 0;
    if (message == WM_SETTEXT) {
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        // The text is copied, so the caller may reuse its buffer; null clears the title.
        window->title = text == nullptr ? std::u16string() : std::u16string(text);
        return TRUE;
    }
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(window->title.size());
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    // Must come before the subtraction below: `wParam` is unsigned, and 0 - 1 would become a huge
    // limit.
    if (wParam == 0 || buffer == nullptr) return 0;
    // `wParam` counts the terminator. For the title "Notes" and a buffer of 4, min(5, 3) = 3 units
    // are copied, giving "Not" with its terminator, and 3 is returned. A buffer of 10 takes all 5.
    const std::size_t copied = std::min<std::size_t>(window->title.size(), wParam - 1);
    for (std::size_t i = 0; i < copied; ++i) buffer[i] = window->title[i];
    buffer[copied] = 0;
    return static_cast<LRESULT>(copied);
}

}  // namespace

LRESULT WINAPI DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    ApiCall call("DefWindowProcW");
    call.Detail(HandleText(handle) + ", " + std::to_string(message) + ", " +
                std::to_string(wParam) + ", " + std::to_string(lParam));
    switch (message) {
        case WM_PAINT:
            PaintNothing(call, handle);
            return 0;
        case WM_CLOSE: {
            DeviceWindow* window = Windows(call.device()).Window(handle);
            // Only the thread that owns the window destroys it here; from another thread, or for a
            // window already gone, the message does nothing.
            if (window != nullptr && window->tid == call.thread().tid)
                DestroyWindowTree(call, handle);
            return 0;
        }
        case WM_ERASEBKGND:
            // For this message `wParam` carries the device context to erase on.
            return EraseWithClassBrush(call, handle, reinterpret_cast<HDC>(wParam));
        case WM_NCACTIVATE:
            return TRUE;  // the activation may go on
        case WM_WINDOWPOSCHANGED:
            // The move and size messages come from this default handling, so a window procedure
            // that keeps WM_WINDOWPOSCHANGED to itself does not get them from here.
            if (lParam != 0) SendMoveAndSize(call, handle, *reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return WindowTextMessage(call, handle, message, wParam, lParam);
        default:
            return 0;
    }
}
