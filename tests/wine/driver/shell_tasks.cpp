#include "wine/driver/shell_tasks.h"

#include <algorithm>
#include <vector>

#include "event_log.h"
#include "sim/text/event_names.h"

namespace winharness {

namespace {

using desktop::EventLine;
using desktop::HandleNumber;

// As the device's shell: "applications have eight seconds to close".
constexpr DWORD kCloseGraceMs = 8000;
constexpr UINT kEndedExitCode = 1;
constexpr UINT kHibernate = 0x03FF;  // WM_HIBERNATE
// How long the watch may take to see an end it has been waiting on.
constexpr DWORD kWatchPatienceMs = 2000;

struct Application {
    HWND window = nullptr;
    DWORD pid = 0;
    std::wstring windowClass;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // window classes are ASCII
}

// The top-level windows of our running processes, front first.
std::vector<Application> OurWindowsFrontFirst(ProcessWatch& watch) {
    std::vector<std::pair<DWORD, HANDLE>> running = watch.Running();
    std::vector<Application> windows;
    for (HWND window = GetTopWindow(nullptr); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        const bool ours = std::any_of(running.begin(), running.end(),
                                      [&](const auto& process) { return process.first == pid; });
        if (ours) windows.push_back(Application{window, pid, ClassOf(window)});
    }
    return windows;
}

bool Watched(ProcessWatch& watch, DWORD pid) {
    for (const auto& [running, handle] : watch.Running()) {
        if (running == pid) return true;
    }
    return false;
}

void Close(ProcessWatch& watch, const Application& app) {
    EventLine(sim::events::kClose)
        .Number("hwnd", HandleNumber(app.window))
        .Text("class", Narrow(app.windowClass).c_str())
        .Number("pid", app.pid)
        .Write();
    // A handle of its own: the watch closes its one when it sees the end.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, app.pid);
    PostMessageW(app.window, WM_CLOSE, 0, 0);
    const bool closed =
        process == nullptr || WaitForSingleObject(process, kCloseGraceMs) == WAIT_OBJECT_0;
    if (!closed) {
        TerminateProcess(process, kEndedExitCode);
        WaitForSingleObject(process, kCloseGraceMs);
    }
    if (process != nullptr) CloseHandle(process);
    // The outcome follows the program's end in the transcript, as on the device: once the
    // watch has written it.
    const DWORD ended = GetTickCount();
    while (Watched(watch, app.pid) && GetTickCount() - ended < kWatchPatienceMs) Sleep(1);
    EventLine(sim::events::kCloseOutcome)
        .Text("class", Narrow(app.windowClass).c_str())
        .Number("pid", app.pid)
        .Text("outcome", closed ? "closed" : "ended")
        .Write();
}

}  // namespace

void CloseApplication(ProcessWatch& watch, const std::wstring& windowClass) {
    for (const Application& app : OurWindowsFrontFirst(watch)) {
        if (app.windowClass == windowClass) {
            Close(watch, app);
            return;
        }
    }
    EventLine(sim::events::kCloseOutcome)
        .Text("class", Narrow(windowClass).c_str())
        .Text("outcome", "no-window")
        .Write();
}

void RelieveLowMemory(ProcessWatch& watch) {
    EventLine(sim::events::kLowMemory).Write();
    DWORD frontPid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &frontPid);
    // Each program's unowned window nearest the front (the desktop layer's soft-key bar is no
    // program's window of its own), the least recently used first.
    std::vector<Application> behind;
    for (const Application& window : OurWindowsFrontFirst(watch)) {
        if (window.pid == frontPid || GetWindow(window.window, GW_OWNER) != nullptr ||
            window.windowClass == L"menu_worker") {
            continue;
        }
        const bool listed = std::any_of(behind.begin(), behind.end(), [&](const Application& app) {
            return app.pid == window.pid;
        });
        if (!listed) behind.push_back(window);
    }
    std::reverse(behind.begin(), behind.end());
    for (const Application& app : behind) {
        if (!IsWindowVisible(app.window)) continue;
        EventLine(sim::events::kHibernate)
            .Number("hwnd", HandleNumber(app.window))
            .Text("class", Narrow(app.windowClass).c_str())
            .Number("pid", app.pid)
            .Write();
        PostMessageW(app.window, kHibernate, 0, 0);
    }
    for (const Application& app : behind) {
        if (IsWindow(app.window)) Close(watch, app);
    }
}

}  // namespace winharness
