// What the driver sees of the program's copies and the browser from outside: their top-level
// windows (made, shown, hidden, destroyed), the window in front, and the processes' ends,
// written to the event log as the device writes them. Wine delivers no out-of-context window
// events but the creation, so a thread of the watch looks at the windows between waits on
// the processes.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace winharness {

struct WatchedWindow {
    HWND hwnd = nullptr;
    DWORD pid = 0;
    bool visible = false;
    // Written once made: when first shown, at an idle look, or as it goes, so that its place
    // is where its creation put it (the desktop layer may still move it meanwhile).
    bool announced = false;
    std::wstring windowClass;
};

class ProcessWatch {
  public:
    // Events of processes that wrote no start of their own into eventFolder are not written.
    explicit ProcessWatch(std::wstring eventFolder);
    ~ProcessWatch();

    // A copy the driver started (suspended, its start already written); the watch owns the
    // handle.
    void Adopt(DWORD pid, HANDLE process);

    // Takes on every running process of the program or the browser, also one that has no
    // window yet.
    void AdoptRunning();

    // The processes still running, and the top-level windows of them the watch knows.
    std::vector<std::pair<DWORD, HANDLE>> Running();
    std::vector<WatchedWindow> Windows();
    // Writes the creation of the windows made so far that were not yet written.
    void AnnounceMade();
    // A process of ours that runs but has no window yet: still starting, or about to end.
    bool AnyWithoutWindow();
    // Grows with every event the watch writes.
    std::uint64_t Changes() const { return changes_.load(); }

    // Ends every process still running, each written as ended by the shutdown, and stops.
    void EndAll();

  private:
    struct Process {
        HANDLE handle = nullptr;
        bool endedByDriver = false;
        bool logged = false;  // its start is in the event log
    };

    void Run();
    void Look();
    void AdoptIfOurs(DWORD pid);
    bool Logged(DWORD pid) const;
    void Ended(DWORD pid, Process& process);
    void Announce(WatchedWindow& window);
    void Gone(WatchedWindow& window);

    std::wstring eventFolder_;
    std::mutex mutex_;
    std::map<DWORD, Process> processes_;
    std::set<DWORD> strangers_;  // processes that are neither the program nor the browser
    std::map<HWND, WatchedWindow> windows_;
    HWND front_ = nullptr;
    bool frontKnown_ = false;
    std::atomic<std::uint64_t> changes_{0};
    HANDLE stop_;
    std::thread thread_;
};

}  // namespace winharness
