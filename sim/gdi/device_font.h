// The device's one typeface, at the sizes its screens use.
#pragma once

#include "sim/gdi/text_renderer.h"

namespace sim {

// The packaged font at `pixelSize`; loaded once per size and kept for the life of the host
// process (device threads may draw while the process ends). Safe from any thread.
const TextRenderer& DeviceFont(int pixelSize);

}  // namespace sim
