// The device's one typeface, at the sizes its screens use.
#pragma once

#include "sim/gdi/text_renderer.h"

namespace sim {

// The packaged font at `pixelSize`; loaded once per size and kept for the life of the host
// process (device threads may draw while the process ends). Safe from any thread.
const TextRenderer& DeviceFont(int pixelSize);

// Loads the font at `pixelSize` and renders its printable ASCII glyphs on a host thread of
// its own, so that the first program's first text need not wait for FreeType. Returns at
// once; drawing meanwhile is safe and gives the same pixels.
void PreloadDeviceFont(int pixelSize);

}  // namespace sim
