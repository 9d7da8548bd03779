#include "keys/scrolling_toggle.h"

#include "display/popup.h"
#include "keys/keyboard_hook.h"
#include "settings/key_click_sound.h"

std::atomic<LONG> togglesTaken{0};
std::atomic<LONG> togglesFlipped{0};
std::atomic<LONG> togglesAnnounced{0};

namespace {

// Waiting for an earlier toggle is rare and short beside a popup's 1.5 s.
constexpr DWORD kTurnPollMs = 5;

std::atomic<bool> togglesEnded{false};

void AwaitTurn(const std::atomic<LONG>& done, LONG turn) {
    while (done.load() != turn) Sleep(kTurnPollMs);
}

}  // namespace

void EndScrollingToggles() {
    togglesEnded.store(true);
}

void StartScrollingToggle() {
    HANDLE thread = CreateThread(nullptr, 0, ToggleScrollingThread, nullptr, 0, nullptr);
    if (thread == nullptr) return;
    SetThreadPriority(thread, THREAD_PRIORITY_NORMAL);
    CloseHandle(thread);  // nothing waits for the thread
}

DWORD WINAPI ToggleScrollingThread(LPVOID) {
    // Toggle threads are alike: whichever takes turn n is the n-th press.
    const LONG turn = togglesTaken.fetch_add(1);

    AwaitTurn(togglesFlipped, turn);
    const bool ended = togglesEnded.load();
    const bool enabling = scrollingEnabled.load() == 0;
    if (!ended) scrollingEnabled.store(enabling ? 1 : 0);
    togglesFlipped.store(turn + 1);

    AwaitTurn(togglesAnnounced, turn);
    if (!ended) {
        ShowPopup(enabling ? TEXT("Quorvel is ENABLED!") : TEXT("Quorvel is DISABLED!"), 255);
        if (enabling) {
            // The user may have chosen another sound while scrolling was off: the copy that
            // Exit and the next toggle put back is taken afresh.
            SaveKeyClickSound();
            SetKeyClickSound(1);
        } else {
            SetKeyClickSound(0);
        }
    }
    togglesAnnounced.store(turn + 1);
    return 0;
}
