// What of a window waits to be painted: its update region, and whether the background
// there is to be erased before the paint.
#pragma once

#include "sim/gdi/rect_region.h"

namespace sim {

struct WindowUpdate {
    RectRegion region;  // client coordinates; empty when the window is valid
    // The next BeginPaint sends WM_ERASEBKGND first. One flag for the whole window: an
    // erase asked for any part erases the whole region; it goes when the region empties.
    bool erase = false;
    // An erase the window did not do (WM_ERASEBKGND answered 0): the next BeginPaint
    // reports it in PAINTSTRUCT.fErase.
    bool eraseLeftToWindow = false;

    bool NeedsPaint() const { return !region.IsEmpty(); }
};

}  // namespace sim
