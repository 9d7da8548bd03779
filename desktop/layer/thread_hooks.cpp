// The layer's watch over the program's threads: a message hook (WH_GETMESSAGE) and a sent-message
// hook (WH_CALLWNDPROCRET) on each thread that has a soft-key bar or a popup. Thread hooks see
// every message the thread's windows get, the dialog's modal loop's too, without taking over
// any window's procedure; they end with their thread.
//
// - Key messages, system key messages too, are told in the event log as the device's
//   transcript tells them.
// - The soft keys go to the soft-key bar of the window they were meant for, as the phone sends
//   them to the bar of the window in front rather than to the window.
// - A bar is shown and hidden with its owner.
#include "event_log.h"
#include "layer.h"
#include "sim/text/event_names.h"
#include "sim/text/keypad_names.h"

namespace {

// The marker key of the scenario driver, never told.
constexpr WPARAM kMarkerKey = VK_F24;

thread_local bool watched = false;

void TellKey(const MSG& msg) {
    if (msg.wParam == kMarkerKey) return;
    WCHAR windowClass[64];
    if (GetClassNameW(msg.hwnd, windowClass, 64) == 0) windowClass[0] = 0;
    desktop::EventLine line(sim::events::kKey);
    line.Number("hwnd", desktop::HandleNumber(msg.hwnd))
        .Text("class", windowClass)
        .Text("msg", msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN ? "down" : "up")
        .Number("vk", static_cast<std::int64_t>(msg.wParam));
    if (std::optional<std::string_view> name =
            sim::KeypadKeyName(static_cast<std::uint32_t>(msg.wParam))) {
        char text[16];
        const std::size_t length = name->copy(text, sizeof text - 1);
        text[length] = 0;
        line.Text("name", text);
    }
    if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) line.Text("kind", "system");
    line.Write();
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
    // Each message once: when it is taken off the queue, not when it is only looked at.
    if (code == HC_ACTION && removal == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->hwnd != nullptr) {
            if (msg->wParam == VK_F1 || msg->wParam == VK_F2) {
                if (HWND bar = desktop::SoftKeyBarOf(msg->hwnd)) msg->hwnd = bar;
            }
            TellKey(*msg);
        } else if ((msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP) &&
                   msg->hwnd != nullptr) {
            TellKey(*msg);
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

LRESULT CALLBACK SentMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (sent->message == WM_WINDOWPOSCHANGED) desktop::FollowOwner(sent->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

namespace desktop {

void WatchThread() {
    if (watched) return;
    watched = true;
    const DWORD thread = GetCurrentThreadId();
    SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, thread);
    SetWindowsHookExW(WH_CALLWNDPROCRET, SentMessageHook, nullptr, thread);
}

}  // namespace desktop
