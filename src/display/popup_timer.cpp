#include "display/popup.h"
#include "display/popup_arrival.h"
#include "display/popup_gate.h"
#include "shell/app_globals.h"

namespace {

constexpr DWORD kPopupMs = 1500;

// The dialog normally comes within a few milliseconds of the timer's start, and the 1500 ms
// count from that start. One that comes later than this is kept on screen 1500 ms from when
// it came.
constexpr DWORD kDialogLeadMs = 100;
// How long after the timer's start a dialog that has not come is still waited for, and how
// often the wait looks again.
constexpr DWORD kDialogWaitMs = 5000;
constexpr DWORD kDialogPollMs = 10;

// A popup that failed to end would keep its thread in the dialog for good: the end is tried
// again a few times.
constexpr int kEndAttempts = 3;
constexpr DWORD kEndRetryMs = 10;

// The 240 x 320 screen (a work area ending at 293 is stored as 320) puts the popup below its
// 27-pixel status bar; other screens below a 20-pixel one.
constexpr LONG kQvgaHeight = 320;
constexpr LONG kQvgaTop = 27;
constexpr LONG kOtherTop = 20;

void ServeOneMessage() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Keeps the popup placed until `duration` has passed since `start`; gives when the dialog was
// first seen (`start` when it had come before).
DWORD KeepPlaced(DWORD start, DWORD duration) {
    DWORD cameAt = start;
    bool came = PopupDialogCame();
    // Unsigned arithmetic: the difference stays right across the tick counter's wrap.
    for (DWORD now = GetTickCount(); now - start < duration; now = GetTickCount()) {
        if (!came && PopupDialogCame()) {
            came = true;
            cameAt = now;
        }
        ServeOneMessage();
        PlacePopup();
    }
    return cameAt;
}

// After the timer's own time: false when no dialog came in time, or none will (ShowPopup's
// dialog call is over without one): the popup is given up.
bool AwaitLateDialog(DWORD start) {
    for (;;) {
        if (PopupDialogCame()) return true;
        if (PopupDialogGivenUp()) return false;
        if (GetTickCount() - start >= kDialogWaitMs) return !GiveUpPopupDialog();
        Sleep(kDialogPollMs);
    }
}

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
    DWORD cameAt = KeepPlaced(start, kPopupMs);
    if (!PopupDialogCame()) {
        if (!AwaitLateDialog(start)) {
            LeavePopup();
            return 0;
        }
        cameAt = GetTickCount();
    }
    if (cameAt - start > kDialogLeadMs) KeepPlaced(cameAt, kPopupMs);
    // Its dialog has come: popupDialog is that dialog.
    HWND dialog = popupDialog;
    bool ended = false;
    for (int attempt = 1; !ended; ++attempt) {
        ended = EndDialog(dialog, 0) != FALSE;
        if (ended || attempt == kEndAttempts) break;
        Sleep(kEndRetryMs);
    }
    // The platform refuses its end for good: the dialog's own thread destroys it instead, and
    // its modal loop returns all the same.
    if (!ended) PostMessageW(dialog, kPopupDestroyMessage, 0, 0);
    LeavePopup();
    return 0;
}
