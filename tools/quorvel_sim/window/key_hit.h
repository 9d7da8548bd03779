// Which key of the face a point falls on. Points are in window pixels and may be fractional:
// a mouse click tests the centre of its pixel, the painter tests samples inside pixels, so
// what is drawn as a key is exactly what presses it.
#pragma once

#include "tools/quorvel_sim/window/face_layout.h"

namespace runner::window {

bool KeyContains(const FaceLayout& face, const FaceKey& key, double x, double y);

// The key under the point, or null.
const FaceKey* KeyAt(const FaceLayout& face, double x, double y);

// The key under the centre of window pixel (x, y), or null.
const FaceKey* KeyAtPixel(const FaceLayout& face, int x, int y);

// Inside the rectangle with corners rounded to `radius`.
bool InRoundedRect(const FaceRect& rect, int radius, double x, double y);

}  // namespace runner::window
