#include "wine/driver/idle_wait.h"

#include <algorithm>
#include <functional>
#include <set>

#include "wine/driver/event_files.h"

namespace winharness {

namespace {

constexpr DWORD kAnswerPatienceMs = 200;
constexpr DWORD kMarkerPatienceMs = 2000;
constexpr WORD kMarkerKey = VK_F24;
constexpr DWORD kLookAgainMs = 5;

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0;
}

int Markers(const std::vector<std::string>& logs) {
    return CountEvents(logs, "marker");
}

// The events so far, the driver's own markers left out.
std::size_t LoggedEvents(const std::vector<std::string>& logs) {
    std::size_t events = 0;
    for (const std::string& log : logs) {
        events += static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }
    return events - static_cast<std::size_t>(Markers(logs));
}

bool IsWatched(ProcessWatch& watch, HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    for (const auto& [running, process] : watch.Running()) {
        if (running == pid) return true;
    }
    return false;
}

// False when the markers did not come in time, or as soon as they no longer can.
bool WaitMarkers(const std::wstring& eventFolder, int count, const std::function<bool()>& canCome) {
    const DWORD start = GetTickCount();
    while (Markers(ReadEventLogs(eventFolder)) < count) {
        if (GetTickCount() - start > kMarkerPatienceMs || !canCome()) return false;
        Sleep(1);
    }
    return true;
}

// The marker key after what was pressed: once the window in front has taken it, it has
// taken every key before it, and done what they asked, as far as that runs on its thread.
// False when the window in front did not take it in time. Keys for a window that is not
// ours, or is hidden (it takes none), need no flushing.
bool FlushKeys(ProcessWatch& watch, const std::wstring& eventFolder) {
    HWND front = GetForegroundWindow();
    if (front == nullptr || !IsWindowVisible(front) || !IsWatched(watch, front)) return true;
    const int before = Markers(ReadEventLogs(eventFolder));
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = kMarkerKey;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    // A window that goes meanwhile (its program ending) takes the marker with it.
    return WaitMarkers(eventFolder, before + 1,
                       [front] { return IsWindow(front) && GetForegroundWindow() == front; });
}

// The marker message posted to every thread with a window of the program or the browser:
// once each has taken it, each is back in its message loop (a thread that only serves sent
// messages while it waits, as ShellExecuteEx does, is not).
bool ThreadsInTheirLoops(ProcessWatch& watch, const std::wstring& eventFolder) {
    static const UINT marker = RegisterWindowMessageW(L"Quorvel.Marker");
    const int before = Markers(ReadEventLogs(eventFolder));
    std::vector<HWND> posted;
    std::set<DWORD> threads;
    for (const WatchedWindow& window : watch.Windows()) {
        if (!threads.insert(GetWindowThreadProcessId(window.hwnd, nullptr)).second) continue;
        if (PostMessageW(window.hwnd, marker, 0, 0)) posted.push_back(window.hwnd);
    }
    return WaitMarkers(eventFolder, before + static_cast<int>(posted.size()), [&posted] {
        return std::all_of(posted.begin(), posted.end(),
                           [](HWND window) { return IsWindow(window); });
    });
}

// One look: true when everything was waiting for input.
bool LooksIdle(ProcessWatch& watch, const std::wstring& eventFolder) {
    if (!FlushKeys(watch, eventFolder)) return false;
    // A browser the program has just started may have no window yet.
    watch.AdoptRunning();
    if (watch.AnyWithoutWindow()) return false;
    for (const auto& [pid, process] : watch.Running()) {
        if (WaitForInputIdle(process, kAnswerPatienceMs) == WAIT_TIMEOUT) return false;
    }
    if (!ThreadsInTheirLoops(watch, eventFolder)) return false;
    // Their threads back in their loops, the windows they made are made.
    watch.AnnounceMade();
    for (const WatchedWindow& window : watch.Windows()) {
        if (window.visible && IsDialog(window.hwnd)) return false;
    }
    // A thread the program has started may not have made its window yet (a toggle's popup).
    const std::vector<std::string> logs = ReadEventLogs(eventFolder);
    for (const auto& [pid, process] : watch.Running()) {
        if (RunningThreads(logs, pid) != 0) return false;
    }
    return OpenPopups(logs) == 0;
}

}  // namespace

bool InstallMarkerHook(const std::wstring& driverFolder) {
    HMODULE module = LoadLibraryW((driverFolder + L"\\marker-hook.dll").c_str());
    if (module == nullptr) return false;
    // Through void*: GetProcAddress gives every export one type.
    auto hook =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, "MarkerHook")));
    return hook != nullptr && SetWindowsHookExW(WH_GETMESSAGE, hook, module, 0) != nullptr;
}

bool WaitIdle(ProcessWatch& watch, const std::wstring& eventFolder, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    int quietLooks = 0;
    std::uint64_t changes = watch.Changes();
    std::size_t events = LoggedEvents(ReadEventLogs(eventFolder));
    while (GetTickCount() - start < timeoutMs) {
        const bool idle = LooksIdle(watch, eventFolder);
        const std::uint64_t changesNow = watch.Changes();
        const std::size_t eventsNow = LoggedEvents(ReadEventLogs(eventFolder));
        const bool quiet = changesNow == changes && eventsNow == events;
        changes = changesNow;
        events = eventsNow;
        quietLooks = idle && quiet ? quietLooks + 1 : 0;
        if (quietLooks == 2) return true;
        if (!idle) Sleep(kLookAgainMs);
    }
    return false;
}

bool WaitPopup(const std::wstring& eventFolder, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (OpenPopups(ReadEventLogs(eventFolder)) > 0) return true;
        Sleep(kLookAgainMs);
    }
    return false;
}

}  // namespace winharness
