// Waiting with the calling thread's messages pumped, and threads for cases.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "conformance/test_host.h"

namespace host {

namespace {

// Each thread counts the marker releases it pumps itself, because PeekMessageW reads just the
// calling thread's queue. The count only grows; FlushInput compares it with an earlier reading.
thread_local int markerReleases = 0;

bool IsMarker(const MSG& msg) {
    return (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == kMarkerKey;
}

void PumpWaiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Marker presses and releases are both dropped before dispatch, so no window procedure
        // gets them from this loop.
        if (IsMarker(msg)) {
            if (msg.message == WM_KEYUP) ++markerReleases;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct ThreadStart {
    std::function<void()> body;
    std::shared_ptr<std::atomic<bool>> done;
};

std::mutex threadMutex;
std::map<HANDLE, std::shared_ptr<std::atomic<bool>>> threadsDone;

DWORD WINAPI RunThread(LPVOID parameter) {
    // Takes over the allocation made in StartThread, so the body and this reference to the flag go
    // when the thread function returns.
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    start->body();
    *start->done = true;
    return 0;
}

}  // namespace

// Pumps before testing, so `done` is asked at least once even with a timeout of 0. The unsigned
// tick difference stays right when GetTickCount wraps.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD started = GetTickCount();
    for (;;) {
        PumpWaiting();
        if (done()) return true;
        if (GetTickCount() - started > timeoutMs) return false;
        Sleep(1);
    }
}

void PumpFor(DWORD ms) {
    const DWORD started = GetTickCount();
    while (GetTickCount() - started < ms) {
        PumpWaiting();
        Sleep(1);
    }
    // Picks up what arrived during the last sleep.
    PumpWaiting();
}

bool FlushInput(DWORD timeoutMs) {
    // Read before the tap, so that the tap's own release counts as new.
    const int before = markerReleases;
    TapKey(kMarkerKey);
    return PumpUntil([before] { return markerReleases > before; }, timeoutMs);
}

void TapKey(BYTE vk) {
    PressKey(vk);
    ReleaseKey(vk);
}

HANDLE StartThread(std::function<void()> body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto* start = new ThreadStart{std::move(body), done};
    HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
    if (thread == nullptr) {
        // RunThread will not run to take ownership, so it is freed here.
        delete start;
        return nullptr;
    }
    std::lock_guard lock(threadMutex);
    threadsDone[thread] = done;
    return thread;
}

bool JoinThread(HANDLE thread, DWORD timeoutMs) {
    std::shared_ptr<std::atomic<bool>> done;
    {
        std::lock_guard lock(threadMutex);
        auto found = threadsDone.find(thread);
        if (found == threadsDone.end()) return false;
        done = found->second;
        // Taken out before the wait: a second join of the same handle returns false.
        threadsDone.erase(found);
    }
    // Pumping meanwhile: the thread may send to the caller's windows before it ends.
    if (!PumpUntil([&] { return done->load(); }, timeoutMs)) return false;
    CloseHandle(thread);
    return true;
}

}  // namespace host
