#include "shell/info_screen.h"

#include "display/picture_store.h"
#include "resources/resource_ids.h"

void LoadInfoScreenPictures() {
    // This order puts the banner at index 0 and the popup's pictures at 1, 2 and 3.
    LoadPicture(kBannerPicture);
    LoadPicture(kThirdPromoPicture);
    LoadPicture(kFirstPromoPicture);
    LoadPicture(kSecondPromoPicture);
}

void PaintInfoScreen(HWND window) {
    // The paint must still be ended, or the window would stay invalid.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}
