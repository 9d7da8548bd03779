// The paint bracket and the default handling of the painting messages.
#pragma once

#include "sim/device/api_call.h"

namespace sim {

// BeginPaint for an existing window: the paint DC draws only in the update region, which it
// takes over, leaving the window valid. A pending erase goes to the window first as
// WM_ERASEBKGND through the paint DC; an answer of 0 means the window did not erase, and
// PAINTSTRUCT.fErase says so. rcPaint is the bounds of the region.
HDC BeginWindowPaint(ApiCall& call, HWND window, PAINTSTRUCT* paint);
void EndWindowPaint(ApiCall& call, const PAINTSTRUCT& paint);

// GetUpdateRect with erasing: a pending erase goes to the window now, through a DC that
// draws only in the update region, which stays.
void EraseNow(ApiCall& call, HWND window);

// UpdateWindow: WM_PAINT at once to the window when it needs painting, then the same for
// each of its children, front first.
void PaintTreeNow(ApiCall& call, HWND window);

// DefWindowProcW's WM_ERASEBKGND: fills the client area through `dc` with the class's
// background brush and answers 1; a class without a brush erases nothing and answers 0.
LRESULT EraseWithClassBrush(ApiCall& call, HWND window, HDC dc);
// DefWindowProcW's WM_PAINT: an empty paint, which erases as BeginPaint does and validates.
void PaintNothing(ApiCall& call, HWND window);

}  // namespace sim
