// SHInitDialog: a dialog sized as the phone sizes it. The phone draws no frame or caption on a
// dialog (its title goes to the status bar), so those go too, and the dialog's client area
// starts where the phone's does.
#include "layer.h"

extern "C" BOOL WINAPI SHInitDialog(PSHINITDLGINFO info) {
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND dialog = info->hDlg;
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    desktop::WatchThread();
    desktop::WatchPopup(dialog);
    if ((info->dwMask & SHIDIM_FLAGS) == 0) return TRUE;
    const RECT work = desktop::PhoneWorkArea();
    RECT place;
    if ((info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) != 0) {
        // Everything below the status bar, the soft-key bar's room included.
        place = RECT{0, work.top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    } else if ((info->dwFlags & SHIDIF_SIZEDLG) != 0) {
        place = work;
    } else {
        return TRUE;
    }
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    SetWindowLongW(dialog, GWL_STYLE, style & ~(WS_CAPTION | WS_THICKFRAME));
    const LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    SetWindowLongW(dialog, GWL_EXSTYLE,
                   exStyle & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    SetWindowPos(dialog, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}
