#include "display/maker_address.h"
#include "display/picture_store.h"
#include "display/popup.h"
#include "display/popup_arrival.h"
#include "display/window_painter.h"
#include "shell/app_globals.h"

namespace {

constexpr LONG kLineExtraBottom = 15;
constexpr LONG kMessageTop = 120;
constexpr LONG kAddressTop = 170;

// Where the picture's top-left corner goes: x 32 centres the 176-pixel pictures on the
// 240-pixel width.
constexpr LONG kWidePictureY = 20;
constexpr LONG kWidePictureX = 32;
constexpr LONG kNarrowPictureY = 1;
constexpr LONG kNarrowPictureX = 0;

void OnInitDialog(HWND dialog) {
    SHINITDLGINFO info = {};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
    PlacePopup();
}

void PaintPopup(HWND dialog) {
    WindowPainter painter(dialog, appInstance);
    HBITMAP picture = pictures[popupPicture];
    if (screenWidth == kWideScreenWidth) {
        painter.DrawPicture(kWidePictureY, kWidePictureX, picture);
    } else {
        painter.DrawPicture(kNarrowPictureY, kNarrowPictureX, picture);
    }
    painter.DrawCenteredText(popupText, kLineExtraBottom, kMessageTop);
    painter.DrawCenteredText(kMakerAddress, kLineExtraBottom, kAddressTop);
}

}  // namespace

INT_PTR CALLBACK PopupDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    popupDialog = dialog;
    // Come after its timer gave it up: nothing would end it later, so it ends now, unseen.
    if (!NotePopupDialogCame()) {
        if (message == WM_INITDIALOG) EndDialog(dialog, 0);
        return 0;
    }
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            break;
        case WM_PAINT:
            PaintPopup(dialog);
            break;
        case kPopupDestroyMessage:
            DestroyWindow(dialog);
            break;
        default:
            break;
    }
    return 0;
}
