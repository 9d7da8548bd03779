// The popup events of the event log: a dialog initialised with SHInitDialog is a popup. It is
// told as shown ("popup-show", with the first text and picture drawn into it) when its first
// paint has ended, and as closed ("popup-close", with its time on screen) when it is hidden or
// destroyed, as the device tells its dialog boxes.
//
// The dialog's procedure is wrapped (subclassed) for the paint's end and the close, and for the
// phone's white background; the program's DrawTextW and BitBlt calls come through the layer
// (platform_windows.h) for what is drawn.
#include "event_log.h"
#include "layer.h"
#include "sim/text/event_names.h"

namespace {

constexpr int kPopupSlots = 8;
constexpr int kTextCapacity = 64;

struct Popup {
    HWND dialog;
    WNDPROC original;
    bool drewText;
    bool shown;
    bool closed;
    int picture;
    ULONGLONG shownAt;
    WCHAR text[kTextCapacity];
};

Popup popups[kPopupSlots] = {};
SRWLOCK popupsLock = SRWLOCK_INIT;

// The slot of a watched dialog; the caller holds the lock.
Popup* Find(HWND dialog) {
    for (Popup& popup : popups) {
        if (popup.dialog != nullptr && popup.dialog == dialog) return &popup;
    }
    return nullptr;
}

// The popup that a paint context draws into, before it has been shown; the caller holds the lock.
Popup* UnshownPopupOf(HDC dc) {
    HWND window = WindowFromDC(dc);
    if (window == nullptr) return nullptr;
    Popup* popup = Find(window);
    return popup != nullptr && !popup->shown ? popup : nullptr;
}

void PaintEnded(HWND dialog) {
    AcquireSRWLockExclusive(&popupsLock);
    Popup* popup = Find(dialog);
    if (popup == nullptr || popup->shown || !IsWindowVisible(dialog)) {
        ReleaseSRWLockExclusive(&popupsLock);
        return;
    }
    popup->shown = true;
    popup->shownAt = GetTickCount64();
    desktop::EventLine line(sim::events::kPopupShow);
    line.Number("hwnd", desktop::HandleNumber(dialog))
        .Text("text", popup->text)
        .Number("picture", popup->picture);
    ReleaseSRWLockExclusive(&popupsLock);
    line.Write();
}

void Closed(HWND dialog) {
    AcquireSRWLockExclusive(&popupsLock);
    Popup* popup = Find(dialog);
    if (popup == nullptr || !popup->shown || popup->closed) {
        ReleaseSRWLockExclusive(&popupsLock);
        return;
    }
    popup->closed = true;
    const auto ms = static_cast<std::int64_t>(GetTickCount64() - popup->shownAt);
    ReleaseSRWLockExclusive(&popupsLock);
    desktop::EventLine(sim::events::kPopupClose)
        .Number("hwnd", desktop::HandleNumber(dialog))
        .Number("ms", ms)
        .Write();
}

// Unwraps the dialog and frees its slot; gives its own procedure.
WNDPROC Forget(HWND dialog) {
    AcquireSRWLockExclusive(&popupsLock);
    Popup* popup = Find(dialog);
    WNDPROC original = popup == nullptr ? nullptr : popup->original;
    if (popup != nullptr) *popup = Popup{};
    ReleaseSRWLockExclusive(&popupsLock);
    if (original != nullptr) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
    return original;
}

WNDPROC OriginalOf(HWND dialog) {
    AcquireSRWLockShared(&popupsLock);
    const Popup* popup = Find(dialog);
    WNDPROC original = popup == nullptr ? nullptr : popup->original;
    ReleaseSRWLockShared(&popupsLock);
    return original;
}

LRESULT CALLBACK PopupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        Closed(dialog);
        WNDPROC original = Forget(dialog);
        return original == nullptr ? DefWindowProcW(dialog, message, wParam, lParam)
                                   : CallWindowProcW(original, dialog, message, wParam, lParam);
    }
    WNDPROC original = OriginalOf(dialog);
    if (original == nullptr) return DefWindowProcW(dialog, message, wParam, lParam);
    const LRESULT result = CallWindowProcW(original, dialog, message, wParam, lParam);
    // The phone's dialogs are white where the desktop's are grey.
    if (message == WM_CTLCOLORDLG) {
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    if (message == WM_PAINT) {
        PaintEnded(dialog);
    } else if (message == WM_DESTROY ||
               (message == WM_WINDOWPOSCHANGED && !IsWindowVisible(dialog))) {
        Closed(dialog);
    }
    return result;
}

}  // namespace

namespace desktop {

void WatchPopup(HWND dialog) {
    AcquireSRWLockExclusive(&popupsLock);
    if (Find(dialog) != nullptr) {
        ReleaseSRWLockExclusive(&popupsLock);
        return;
    }
    Popup* slot = nullptr;
    for (Popup& popup : popups) {
        if (popup.dialog == nullptr) {
            slot = &popup;
            break;
        }
    }
    if (slot != nullptr) {
        *slot = Popup{};
        slot->dialog = dialog;
        slot->picture = -1;
        slot->original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProc)));
    }
    ReleaseSRWLockExclusive(&popupsLock);
}

void NoteDrawnText(HDC dc, const WCHAR* text, int length) {
    if (text == nullptr) return;
    AcquireSRWLockExclusive(&popupsLock);
    Popup* popup = UnshownPopupOf(dc);
    if (popup != nullptr && !popup->drewText) {
        popup->drewText = true;
        int i = 0;
        for (; i < kTextCapacity - 1 && (length < 0 ? text[i] != 0 : i < length); ++i) {
            popup->text[i] = text[i];
        }
        popup->text[i] = 0;
    }
    ReleaseSRWLockExclusive(&popupsLock);
}

void NoteDrawnPicture(HDC target, HDC source) {
    AcquireSRWLockExclusive(&popupsLock);
    Popup* popup = UnshownPopupOf(target);
    if (popup != nullptr && popup->picture < 0 && source != nullptr) {
        popup->picture = PictureNumber(static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP)));
    }
    ReleaseSRWLockExclusive(&popupsLock);
}

}  // namespace desktop

extern "C" {

int WINAPI DesktopDrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    desktop::NoteDrawnText(dc, text, length);
    return DrawTextW(dc, text, length, rect, format);
}

BOOL WINAPI DesktopBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                          int sourceY, DWORD rop) {
    desktop::NoteDrawnPicture(target, source);
    return BitBlt(target, x, y, width, height, source, sourceX, sourceY, rop);
}

}  // extern "C"
