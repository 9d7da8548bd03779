#include "wine/driver/process_watch.h"

#include <tlhelp32.h>

#include <algorithm>

#include "event_log.h"
#include "sim/text/event_names.h"

namespace winharness {

namespace {

// How long the watch waits on the processes between two looks at the windows.
constexpr DWORD kLookEveryMs = 1;
// The limit for all processes together in EndAll, not for each one.
constexpr DWORD kEndPatienceMs = 10000;

using desktop::EventLine;
using desktop::HandleNumber;

// The buffer starts zeroed, so a window that is already gone gives an empty name.
std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Windows that Wine makes for a thread by itself, which the phone has not.
bool IsWineHelper(const std::wstring& windowClass) {
    return windowClass == L"IME" || windowClass == L"MSCTFIME UI" ||
           windowClass == L"OleMainThreadWndClass";
}

// The leading backslash makes the whole file name count: a path ending in \myquorvel.exe does not
// match. The browser must also lie directly in a folder named windows. Case is folded first.
bool IsOurImage(const wchar_t* path) {
    std::wstring lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    return lower.ends_with(L"\\windows\\iexplore.exe") || lower.ends_with(L"\\quorvel.exe");
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

// The stop event is manual-reset, so once set it stays set for every later wait. The thread starts
// in the body, when all members it uses are built.
ProcessWatch::ProcessWatch(std::wstring eventFolder)
    : eventFolder_(std::move(eventFolder)), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Run(); });
}

// The thread is joined before any handle is closed, because it may be waiting on them. Processes
// still in the table are let go, not ended.
ProcessWatch::~ProcessWatch() {
    SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
    for (auto& [pid, process] : processes_) CloseHandle(process.handle);
    CloseHandle(stop_);
}

void ProcessWatch::Adopt(DWORD pid, HANDLE process) {
    std::lock_guard lock(mutex_);
    // Marked as logged, so its exit is written without looking for an event file.
    processes_[pid] = Process{process, false, true};
}

void ProcessWatch::AdoptRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    std::lock_guard lock(mutex_);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        AdoptIfOurs(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
}

// The process counts as logged once its file exists: pid 42 is looked up as events-42.jsonl.
bool ProcessWatch::Logged(DWORD pid) const {
    const std::wstring path = eventFolder_ + L"\\events-" + std::to_wstring(pid) + L".jsonl";
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The handles remain the watch's own: it closes each one when it handles that process's end, or at
// the latest in the destructor.
std::vector<std::pair<DWORD, HANDLE>> ProcessWatch::Running() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<DWORD, HANDLE>> running;
    for (const auto& [pid, process] : processes_) running.emplace_back(pid, process.handle);
    return running;
}

std::vector<WatchedWindow> ProcessWatch::Windows() {
    std::lock_guard lock(mutex_);
    std::vector<WatchedWindow> windows;
    for (const auto& [hwnd, window] : windows_) windows.push_back(window);
    return windows;
}

// False also when no process is left at all.
bool ProcessWatch::AnyWithoutWindow() {
    std::lock_guard lock(mutex_);
    for (const auto& [pid, process] : processes_) {
        bool hasWindow = false;
        for (const auto& [hwnd, window] : windows_) hasWindow = hasWindow || window.pid == pid;
        if (!hasWindow) return true;
    }
    return false;
}

void ProcessWatch::EndAll() {
    {
        std::lock_guard lock(mutex_);
        for (auto& [pid, process] : processes_) {
            // Set under the same lock and before the kill, so that Ended finds the mark when the
            // thread sees the exit.
            process.endedByDriver = true;
            TerminateProcess(process.handle, 0);
        }
    }
    // The watch writes each end as it sees it; a process that will not end is left.
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    while (GetTickCount() - start < kEndPatienceMs) {
        {
            // Held only for the check, since the thread needs the lock to take ended processes out
            // of the table.
            std::lock_guard lock(mutex_);
            if (processes_.empty()) break;
        }
        WaitForSingleObject(stop_, kLookEveryMs);
    }
    SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
}

void ProcessWatch::Run() {
    for (;;) {
        std::vector<HANDLE> handles = {stop_};
        // The 0 stands beside the stop event, so that a handle and its pid share one index.
        std::vector<DWORD> pids = {0};
        {
            std::lock_guard lock(mutex_);
            Look();
            for (const auto& [pid, process] : processes_) {
                // One wait takes at most 64 handles, which leaves room for 63 processes beside the
                // stop event.
                if (handles.size() == MAXIMUM_WAIT_OBJECTS) break;
                handles.push_back(process.handle);
                pids.push_back(pid);
            }
        }
        // Waits without the lock, so the other methods can get in. The handles stay open meanwhile
        // because only this thread closes them until it has been joined.
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                   handles.data(), FALSE, kLookEveryMs);
        if (woken == WAIT_OBJECT_0) return;
        // Leaves out a timeout and a failed wait, which just lead to the next look. With
        // WAIT_OBJECT_0 + 2 the process is pids[2].
        if (woken > WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) {
            std::lock_guard lock(mutex_);
            // What the process did to the windows before it ended comes first.
            Look();
            const DWORD pid = pids[woken - WAIT_OBJECT_0];
            Ended(pid, processes_[pid]);
        }
    }
}

void ProcessWatch::Ended(DWORD pid, Process& process) {
    DWORD code = 0;
    GetExitCodeProcess(process.handle, &code);
    // A browser started only to bring the running one forward wrote nothing, as on the phone
    // it never runs.
    if (process.logged || Logged(pid)) {
        EventLine line(sim::events::kProcessExit);
        line.Number("pid", pid).Number("code", code);
        if (process.endedByDriver) line.Text("ended-by", "shutdown");
        line.Write();
        ++changes_;
    }
    CloseHandle(process.handle);
    processes_.erase(pid);
    // Its windows went with it.
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.pid != pid) {
            ++it;
            continue;
        }
        Gone(it->second);
        it = windows_.erase(it);
    }
}

// Each pid is judged once: ours go into processes_, others into strangers_, which spares opening
// them again at every look. One that cannot be opened is put in neither and is tried again.
void ProcessWatch::AdoptIfOurs(DWORD pid) {
    if (processes_.count(pid) != 0 || strangers_.count(pid) != 0) return;
    // The rights cover the image path and exit code, the wait in Run and the kill in EndAll.
    HANDLE process = OpenProcess(
        PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (process == nullptr) return;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) {
        // Still being made: looked at again next time.
        CloseHandle(process);
        return;
    }
    if (IsOurImage(path)) {
        processes_[pid] = Process{process, false, false};
        return;
    }
    CloseHandle(process);
    strangers_.insert(pid);
}

void ProcessWatch::AnnounceMade() {
    std::lock_guard lock(mutex_);
    for (auto& [hwnd, window] : windows_) {
        if (!window.announced) Announce(window);
    }
}

void ProcessWatch::Announce(WatchedWindow& window) {
    window.announced = true;
    RECT client = {};
    GetClientRect(window.hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(window.hwnd, &origin);
    wchar_t title[256] = {};
    InternalGetWindowText(window.hwnd, title, 256);
    EventLine(sim::events::kWindowCreate)
        .Number("hwnd", HandleNumber(window.hwnd))
        .Number("pid", window.pid)
        .Text("class", window.windowClass.c_str())
        .Text("title", title)
        .Number("x", origin.x)
        .Number("y", origin.y)
        .Number("width", client.right)
        .Number("height", client.bottom)
        .Write();
    ++changes_;
}

// A window made and gone between two looks is told too, with its class (its place is gone).
void ProcessWatch::Gone(WatchedWindow& window) {
    if (!window.announced) Announce(window);
    EventLine(sim::events::kWindowDestroy).Number("hwnd", HandleNumber(window.hwnd)).Write();
    ++changes_;
}

void ProcessWatch::Look() {
    std::vector<HWND> all;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
    std::set<HWND> present;
    for (HWND hwnd : all) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        AdoptIfOurs(pid);
        if (processes_.count(pid) == 0) continue;
        const std::wstring windowClass = ClassOf(hwnd);
        if (IsWineHelper(windowClass)) continue;
        present.insert(hwnd);
        const bool visible = IsWindowVisible(hwnd) != FALSE;
        auto known = windows_.find(hwnd);
        if (known == windows_.end()) {
            known =
                windows_.emplace(hwnd, WatchedWindow{hwnd, pid, false, false, windowClass}).first;
        }
        if (known->second.visible != visible) {
            if (!known->second.announced) Announce(known->second);
            known->second.visible = visible;
            EventLine(visible ? sim::events::kWindowShow : sim::events::kWindowHide)
                .Number("hwnd", HandleNumber(hwnd))
                .Write();
            ++changes_;
        }
    }
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (present.count(it->first) != 0) {
            ++it;
            continue;
        }
        Gone(it->second);
        it = windows_.erase(it);
    }
    HWND front = GetForegroundWindow();
    if (!frontKnown_ || front != front_) {
        frontKnown_ = true;
        front_ = front;
        EventLine(sim::events::kForeground)
            .Number("hwnd", HandleNumber(front))
            .Text("class", front == nullptr ? L"" : ClassOf(front).c_str())
            .Write();
        ++changes_;
    }
}

}  // namespace winharness
