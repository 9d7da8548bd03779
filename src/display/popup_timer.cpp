#include "display/popup.h"
#include "display/popup_gate.h"
#include "shell/app_globals.h"

namespace {

constexpr DWORD kPopupMs = 1500;

// A popup that failed to end would keep its thread in the dialog for good: the end is tried
// again a few times.
constexpr int kEndAttempts = 3;
constexpr DWORD kEndRetryMs = 10;

// The 240 x 320 screen (a work area ending at 293 is stored as 320) puts the popup below its
// 27-pixel status bar; other screens below a 20-pixel one.
constexpr LONG kQvgaHeight = 320;
constexpr LONG kQvgaTop = 27;
constexpr LONG kOtherTop = 20;

}  // namespace

void PlacePopup() {
    HWND dialog = popupDialog;
    if (dialog == nullptr) return;
    if (screenHeight == kQvgaHeight) {
        SetWindowPos(dialog, HWND_TOPMOST, 0, kQvgaTop, screenWidth, kQvgaHeight, SWP_SHOWWINDOW);
    } else {
        SetWindowPos(dialog, HWND_TOPMOST, 0, kOtherTop, screenWidth, screenHeight, SWP_SHOWWINDOW);
    }
    SetForegroundWindow(dialog);
    // Activates the popup with the keyboard focus. The platform takes it only from the
    // dialog's own thread; from the timer thread the foreground has done that already.
    SetFocus(dialog);
}

DWORD WINAPI PopupTimerThread(LPVOID) {
    const DWORD start = GetTickCount();
    // Unsigned arithmetic: the difference stays right across the tick counter's wrap.
    while (GetTickCount() - start < kPopupMs) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PlacePopup();
    }
    HWND dialog = popupDialog;
    for (int attempt = 1; dialog != nullptr && !EndDialog(dialog, 0) && attempt < kEndAttempts;
         ++attempt) {
        Sleep(kEndRetryMs);
    }
    LeavePopup();
    return 0;
}
