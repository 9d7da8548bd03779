#include "shell/info_screen.h"

void LoadInfoScreenPictures() {}

void PaintInfoScreen(HWND window) {
    // The paint must still be ended, or the window would stay invalid.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}
