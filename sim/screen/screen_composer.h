// The phone's screen as a person sees it: the visible top-level windows in z-order
// between the status bar on top and the soft-key bar below.
#pragma once

#include "sim/device/device.h"

namespace sim {

// Colours of the device's own parts of the screen.
constexpr Rgb kHomeScreenColour = MakeRgb(0x2E, 0x4A, 0x6B);
constexpr Rgb kBarColour = MakeRgb(0x1A, 0x1F, 0x26);
constexpr Rgb kBarTextColour = kWhite;

// Composes the screen now. Lock held.
//
// Windows are drawn from the back of the z-order to its front, each clipped to the area
// between the bars; hidden windows, child windows and menu bars are not drawn (a menu bar
// shows as the soft-key bar). The status bar shows the foreground window's title; the
// soft-key bar the two labels of the foreground window's menu bar (or of the menu bar of
// the window that owns it), the first flush left, the second flush right.
Surface ComposeScreen(Device& device);

}  // namespace sim
