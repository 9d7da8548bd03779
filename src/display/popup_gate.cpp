#include "display/popup_gate.h"

#include <atomic>

#include "platform.h"

namespace {

constexpr LONG kHolders = 2;
std::atomic<LONG> holders{0};

// How often a waiting popup looks again.
constexpr DWORD kWaitPollMs = 10;

void ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

void EnterPopup() {
    for (;;) {
        LONG none = 0;
        if (holders.compare_exchange_strong(none, kHolders)) return;
        ServeMessages();
        Sleep(kWaitPollMs);
    }
}

void LeavePopup() {
    holders.fetch_sub(1);
}
