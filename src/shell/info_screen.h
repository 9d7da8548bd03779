// The information screen of the main window.
#pragma once

#include "platform.h"

// Decodes the pictures the screens draw; runs first while the main window is created.
void LoadInfoScreenPictures();
// Paints the banner and the five usage lines, in the layout that the work area's width and
// bottom edge select.
void PaintInfoScreen(HWND window);
