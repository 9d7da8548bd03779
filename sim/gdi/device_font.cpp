#include "sim/gdi/device_font.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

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

void PreloadDeviceFont(int pixelSize) {
    std::thread([pixelSize] {
        const TextRenderer& font = DeviceFont(pixelSize);
        // One glyph per call: a drawing thread waits for one glyph at most, never the set.
        for (char16_t c = 0x20; c < 0x7F; ++c) font.Measure(std::u16string_view(&c, 1));
    }).detach();
}

}  // namespace sim
