#include "sim/screen/screen_composer.h"

#include <algorithm>

#include "sim/gdi/device_font.h"
#include "sim/screen/window_surface.h"

namespace sim {

namespace {

constexpr int kBarMargin = 4;
constexpr Rgb kSeparatorColour = MakeRgb(0x4A, 0x55, 0x63);

// Four rising bars of signal strength, bottom-aligned in the bar's middle.
int DrawSignal(Surface& screen, int left, int barHeight) {
    const int tallest = barHeight / 2;
    const int bottom = (barHeight + tallest) / 2;
    for (int i = 0; i < 4; ++i) {
        const int height = tallest * (i + 1) / 4;
        const int x = left + i * 3;
        screen.Fill({x, bottom - height, x + 2, bottom}, kBarTextColour);
    }
    return left + 4 * 3;
}

// A battery outline with three quarters of charge, its right edge at `right`.
void DrawBattery(Surface& screen, int right, int barHeight) {
    const int height = std::max(barHeight / 3, 4);
    const int top = (barHeight - height) / 2;
    const int left = right - 2 - 16;
    const ClipRect body{left, top, right - 2, top + height};
    screen.Fill(body, kBarTextColour);
    screen.Fill({body.left + 1, body.top + 1, body.right - 1, body.bottom - 1}, kBarColour);
    screen.Fill({body.left + 2, body.top + 2, body.left + 2 + 10, body.bottom - 2}, kBarTextColour);
    screen.Fill({right - 2, top + height / 4, right, top + height - height / 4}, kBarTextColour);
}

const DeviceWindow* SoftKeyOwner(const Device& device) {
    for (HWND handle = device.foreground; handle != nullptr;) {
        const DeviceWindow* window = device.Window(handle);
        if (window == nullptr) return nullptr;
        if (const DeviceWindow* bar = device.Window(window->menuBar)) return bar;
        handle = window->owner;
    }
    return nullptr;
}

void DrawStatusBar(Surface& screen, const Device& device, const TextRenderer& font) {
    const DeviceProfile& profile = device.config.profile;
    const int height = profile.statusBarHeight;
    if (height <= 0) return;
    screen.Fill({0, 0, profile.width, height}, kBarColour);
    const int textLeft = DrawSignal(screen, kBarMargin, height) + kBarMargin + 2;
    const int batteryRight = profile.width - kBarMargin;
    DrawBattery(screen, batteryRight, height);
    const DeviceWindow* front = device.Window(device.foreground);
    if (front == nullptr || !front->visible) return;
    const ClipRect titleRect{textLeft, 0, batteryRight - 18 - kBarMargin, height};
    font.DrawLine(screen, titleRect, front->title, kDtSingleLine | kDtVCenter,
                  TextStyle{kBarTextColour, false, kBarColour});
}

void DrawSoftKeyBar(Surface& screen, const Device& device, const TextRenderer& font) {
    const DeviceProfile& profile = device.config.profile;
    const int height = profile.softKeyBarHeight;
    if (height <= 0) return;
    const int top = profile.height - height;
    screen.Fill({0, top, profile.width, profile.height}, kBarColour);
    screen.Fill({0, top, profile.width, top + 1}, kSeparatorColour);
    const DeviceWindow* bar = SoftKeyOwner(device);
    if (bar == nullptr) return;
    const int middle = profile.width / 2;
    const TextStyle style{kBarTextColour, false, kBarColour};
    const unsigned vertical = kDtSingleLine | kDtVCenter;
    if (bar->softKeys.size() > 0) {
        font.DrawLine(screen, {kBarMargin + 2, top + 1, middle, profile.height},
                      bar->softKeys[0].label, vertical, style);
    }
    if (bar->softKeys.size() > 1) {
        font.DrawLine(screen, {middle, top + 1, profile.width - kBarMargin - 2, profile.height},
                      bar->softKeys[1].label, vertical | kDtRight, style);
    }
}

}  // namespace

Surface ComposeScreen(Device& device) {
    const DeviceProfile& profile = device.config.profile;
    Surface screen(profile.width, profile.height, kHomeScreenColour);
    const ClipRect between{0, profile.statusBarHeight, profile.width,
                           profile.height - profile.softKeyBarHeight};
    for (auto it = device.zOrder.rbegin(); it != device.zOrder.rend(); ++it) {
        DeviceWindow* window = device.Window(*it);
        if (window == nullptr || !window->visible || window->destroying || !window->IsTopLevel() ||
            window->IsMenuBar()) {
            continue;
        }
        const Surface& surface = SurfaceOf(*window);
        Blit(screen, window->x, window->y, surface.Width(), surface.Height(), surface, 0, 0,
             between);
    }
    const TextRenderer& font = DeviceFont(profile.fontPixelSize);
    DrawStatusBar(screen, device, font);
    DrawSoftKeyBar(screen, device, font);
    return screen;
}

}  // namespace sim
