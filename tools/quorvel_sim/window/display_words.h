// What the window tells of the displays it looked for, when it found none to open on: the
// DISPLAY and WAYLAND_DISPLAY it tried, or that they are not set.
#pragma once

#include <functional>
#include <string>

namespace runner::window {

// An environment variable's value, or null when it is not set.
using Environment = std::function<const char*(const char*)>;

// Whether a Wayland server could be reached at all: libwayland needs its runtime folder (an
// absolute path) unless WAYLAND_DISPLAY names its socket by an absolute path, and without it
// says so on standard error in words of its own.
bool WaylandCanBeTried(const Environment& environment);

// "no X server answers at DISPLAY ':1'; WAYLAND_DISPLAY is not set"
std::string DisplaysTried(const Environment& environment);

}  // namespace runner::window
