#include "sim/gdi/device_font.h"

#include <map>
#include <memory>
#include <mutex>

namespace sim {

const TextRenderer& DeviceFont(int pixelSize) {
    static std::mutex mutex;
    // Never destroyed, like the device itself.
    static auto* fonts = new std::map<int, std::unique_ptr<TextRenderer>>();
    std::lock_guard lock(mutex);
    std::unique_ptr<TextRenderer>& font = (*fonts)[pixelSize];
    if (!font) font = std::make_unique<TextRenderer>(QUORVEL_DEVICE_FONT, pixelSize);
    return *font;
}

}  // namespace sim
