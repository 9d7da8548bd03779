// Screen geometry of the two simulated phones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
};

}  // namespace sim
