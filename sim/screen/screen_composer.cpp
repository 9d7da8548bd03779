#include "sim/screen/screen_composer.h"

#include <algorithm>

#include "sim/gdi/device_font.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"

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
    for (HWND handle = Windows(device).Foreground(); handle != nullptr;) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr) return nullptr;
        if (const DeviceWindow* bar = Windows(device).Window(window->menuBar)) return bar;
        handle = window->owner;
    }
    return nullptr;
}

void DrawStatusBar(Surface& screen, const Device& device, const TextRenderer& font) {
    const DeviceProfile& profile = device.Config().profile;
    const int height = profile.statusBarHeight;
    if (height <= 0) return;
    screen.Fill({0, 0, profile.width, height}, kBarColour);
    const int textLeft = DrawSignal(screen, kBarMargin, height) + kBarMargin + 2;
    const int batteryRight = profile.width - kBarMargin;
    DrawBattery(screen, batteryRight, height);
    const DeviceWindow* front = Windows(device).Window(Windows(device).Foreground());
    if (front == nullptr || !front->visible) return;
    const ClipRect titleRect{textLeft, 0, batteryRight - 18 - kBarMargin, height};
    font.DrawLine(screen, titleRect, front->title, kDtSingleLine | kDtVCenter,
                  TextStyle{kBarTextColour, false, kBarColour});
}

void DrawSoftKeyBar(Surface& screen, const Device& device, const TextRenderer& font) {
    const DeviceProfile& profile = device.Config().profile;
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

// Whether the window is drawn on the screen among the top-level windows.
bool ComposedAtTopLevel(const DeviceWindow* window) {
    return window != nullptr && window->visible && !window->destroying && window->IsTopLevel() &&
           !window->IsMenuBar();
}

ClipRect BetweenTheBars(const DeviceProfile& profile) {
    return {0, profile.statusBarHeight, profile.width, profile.height - profile.softKeyBarHeight};
}

ClipRect BelowTheStatusBar(const DeviceProfile& profile) {
    return {0, profile.statusBarHeight, profile.width, profile.height};
}

// Draws the top-level window at (x, y), its border and then its client area, within `clip`.
// Its children lie in its surface: they drew there, as the window did.
void DrawTopLevelWindow(Surface& screen, DeviceWindow& window, const ClipRect& clip) {
    int x = window.x;
    int y = window.y;
    if (window.Border() != 0) {
        screen.Fill(Intersect(clip, {x, y, x + window.width, y + window.height}), kBorderColour);
        x += window.Border();
        y += window.Border();
    }
    const ClipRect inside =
        Intersect(clip, {x, y, x + window.ClientWidth(), y + window.ClientHeight()});
    if (inside.IsEmpty()) return;
    const Surface& surface = SurfaceOf(window);
    Blit(screen, x, y, surface.Width(), surface.Height(), surface, 0, 0, inside);
}

// Draws the top-level windows of one band (topmost or not) from the back to the front.
void DrawWindows(Surface& screen, Device& device, bool topmost, const ClipRect& clip) {
    const std::vector<HWND>& order = Windows(device).ZOrderFrontFirst();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        DeviceWindow* window = Windows(device).Window(*it);
        if (!ComposedAtTopLevel(window) || window->topmost != topmost) continue;
        DrawTopLevelWindow(screen, *window, clip);
    }
}

}  // namespace

Surface ComposeScreen(Device& device) {
    const DeviceProfile& profile = device.Config().profile;
    Surface screen(profile.width, profile.height, kHomeScreenColour);
    const TextRenderer& font = DeviceFont(profile.fontPixelSize);
    // The soft-key bar is a window in front of every window that is not topmost and behind
    // every topmost one (a popup placed over it hides it), the status bar in front of all.
    DrawWindows(screen, device, false, BetweenTheBars(profile));
    DrawSoftKeyBar(screen, device, font);
    DrawWindows(screen, device, true, BelowTheStatusBar(profile));
    DrawStatusBar(screen, device, font);
    return screen;
}

std::optional<Rgb> ScreenPixel(Device& device, int x, int y) {
    const DeviceProfile& profile = device.Config().profile;
    if (!ClipRect{0, 0, profile.width, profile.height}.Contains(x, y)) return std::nullopt;
    // The bars, and what a topmost window puts over the soft-key bar: only a whole screen
    // shows them.
    if (!BetweenTheBars(profile).Contains(x, y)) return ComposeScreen(device).Pixel(x, y);
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        DeviceWindow* window = Windows(device).Window(handle);
        if (!ComposedAtTopLevel(window)) continue;
        if (!ClipRect{window->x, window->y, window->x + window->width, window->y + window->height}
                 .Contains(x, y)) {
            continue;
        }
        const std::optional<Rgb> pixel = TopLevelPixel(*window, x - window->x - window->Border(),
                                                       y - window->y - window->Border());
        return pixel ? *pixel : kBorderColour;  // none: on its border
    }
    return kHomeScreenColour;
}

std::optional<Rgb> TopLevelPixel(DeviceWindow& top, int x, int y) {
    if (!ClipRect{0, 0, top.ClientWidth(), top.ClientHeight()}.Contains(x, y)) return std::nullopt;
    return SurfaceOf(top).Pixel(x, y);
}

}  // namespace sim
