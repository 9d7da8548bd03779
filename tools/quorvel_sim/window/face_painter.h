// The phone's face as pixels: body, screen frame, and keys with their labels (drawn with the
// device's own font), the held keys shown pressed; and the device's screen put into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/gdi/surface.h"
#include "tools/quorvel_sim/window/face_layout.h"

namespace runner::window {

// The face, window-sized, with `caption` (the profile) written under the keypad.
sim::Surface PaintFace(const FaceLayout& face, const std::vector<std::uint8_t>& held,
                       const std::u16string& caption);

// Puts the device's screen into the face's screen area, each device pixel as a square of
// face.scale window pixels. A screen of another size fills only what both cover.
void PutScreen(sim::Surface& frame, const FaceLayout& face, const sim::Surface& screen);

}  // namespace runner::window
