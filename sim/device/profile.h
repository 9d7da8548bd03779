// Screen geometry of the simulated phones: one profile a screen shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct DeviceProfile {
    std::string name;
    int width = 0;
    int height = 0;
    int statusBarHeight = 0;
    int softKeyBarHeight = 0;
    int fontPixelSize = 12;  // the system font's em height

    ScreenRect Screen() const { return {0, 0, width, height}; }
    ScreenRect WorkArea() const { return {0, statusBarHeight, width, height - softKeyBarHeight}; }

    static std::optional<DeviceProfile> Named(std::string_view name);
    // Every profile's name, the default (qvga) first.
    static std::vector<std::string> Names();
    // The names as a message lists them: "qvga, 176x220, 240x240 or 320x240".
    static std::string NamesInWords();
};

}  // namespace sim
