#include "display/popup_gate.h"

#include <atomic>

#include "platform.h"

namespace {

constexpr LONG kHolders = 2;
std::atomic<LONG> holders{0};

// How often a waiting popup looks again.
constexpr DWORD kWaitPollMs = 10;

// False once it has taken the quit message: an Exit served here has ended the run. The quit is
// posted again for the thread's own loop, which would never end without it.
bool ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace

bool EnterPopup() {
    for (;;) {
        LONG none = 0;
        if (holders.compare_exchange_strong(none, kHolders)) return true;
        if (!ServeMessages()) return false;
        Sleep(kWaitPollMs);
    }
}

void LeavePopup() {
    holders.fetch_sub(1);
}
