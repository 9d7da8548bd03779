// The device's browser built for Windows, as "C:\windows\iexplore.exe": the same window as on
// the phone, filling the work area, with every key message its window receives in the event
// log. As the phone's shell does, a second start brings the running browser forward instead.
#include <string>

#include "event_log.h"
#include "layer.h"
#include "platform.h"
#include "sim/apps/browser/browser_app.h"
#include "sim/text/event_names.h"
#include "sim/text/keypad_names.h"

namespace {

constexpr wchar_t kRunningMutex[] = L"Quorvel.Browser.Running";
constexpr DWORD kFindPatienceMs = 10000;

bool IsBrowserWindow(HWND window) {
    wchar_t name[32] = {};
    HWND root = GetAncestor(window, GA_ROOT);
    return root != nullptr && GetClassNameW(root, name, 32) > 0 &&
           lstrcmpW(name, sim::browser::kBrowserClass) == 0;
}

// Every key message the browser's thread takes from its queue for its window.
LRESULT CALLBACK OnMessageTaken(int code, WPARAM removal, LPARAM message) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam != VK_F24 &&
        IsBrowserWindow(msg->hwnd)) {
        desktop::EventLine line(sim::events::kKey);
        line.Number("hwnd", desktop::HandleNumber(msg->hwnd))
            .Text("class", "IExplore")
            .Text("msg", msg->message == WM_KEYDOWN ? "down" : "up")
            .Number("vk", static_cast<std::int64_t>(msg->wParam));
        if (auto name = sim::KeypadKeyName(static_cast<std::uint32_t>(msg->wParam))) {
            line.Text("name", std::string(*name).c_str());
        }
        line.Write();
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// The running browser's window comes forward; it may still be making it.
int BringRunningForward() {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindWindowW(sim::browser::kBrowserClass, nullptr)) {
            SetForegroundWindow(window);
            return 0;
        }
        if (GetTickCount() - start > kFindPatienceMs) return 1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Kept open while the browser runs: its existence marks the running one.
    CreateMutexW(nullptr, FALSE, kRunningMutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS) return BringRunningForward();
    desktop::EventLine(sim::events::kProcessStart)
        .Number("pid", GetCurrentProcessId())
        .Text("image", "\\Windows\\iexplore.exe")
        .Write();
    SetWindowsHookExW(WH_GETMESSAGE, OnMessageTaken, nullptr, GetCurrentThreadId());
    // The phone's work area, as the desktop layer gives it to the program.
    const RECT work = desktop::PhoneWorkArea();
    sim::browser::BrowserPlace place;
    place.style = WS_POPUP;
    place.x = work.left;
    place.y = work.top;
    place.width = work.right - work.left;
    place.height = work.bottom - work.top;
    place.takeForeground = true;
    return static_cast<int>(sim::browser::RunBrowser(place));
}
