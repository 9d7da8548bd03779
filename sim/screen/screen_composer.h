// The phone's screen as a person sees it: the visible top-level windows in z-order
// between the status bar on top and the soft-key bar below.
#pragma once

#include <optional>

#include "sim/device/device.h"
#include "sim/window/device_window.h"

namespace sim {

// Colours of the device's own parts of the screen.
constexpr Rgb kHomeScreenColour = MakeRgb(0x2E, 0x4A, 0x6B);
constexpr Rgb kBarColour = MakeRgb(0x1A, 0x1F, 0x26);
constexpr Rgb kBarTextColour = kWhite;

// Composes the screen now. Lock held.
//
// Top-level windows are drawn from the back of the z-order to its front, each as its surface
// holds it: its children drew into that surface (window_surface.h), so they are not drawn
// again here. Windows that are not topmost are clipped to the area between the bars and lie
// behind the soft-key bar; topmost windows lie in front of it, clipped to the area below the
// status bar, which is in front of everything.
// Hidden windows and menu bars are not drawn (a menu bar shows as the soft-key bar). The
// status bar shows the foreground window's title; the soft-key bar the two labels of the
// foreground window's menu bar (or of the menu bar of the window that owns it), the first
// flush left, the second flush right.
Surface ComposeScreen(Device& device);

// The pixel of the composed screen at (x, y), none outside the screen. Lock held.
std::optional<Rgb> ScreenPixel(Device& device, int x, int y);

// The pixel at (x, y) of the top-level window's client area as its surface holds it (a child
// that drew there shows), whatever other top-level windows cover; none outside its client
// area. Lock held.
std::optional<Rgb> TopLevelPixel(DeviceWindow& top, int x, int y);

}  // namespace sim
