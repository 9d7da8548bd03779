#include "sim/shell/home_screen.h"

#include <cstdint>

#include "sim/device/device.h"
#include "sim/gdi/device_font.h"
#include "sim/screen/screen_composer.h"
#include "sim/shell/own_soft_keys.h"
#include "sim/shell/phone_clock.h"
#include "sim/shell/start_menu.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_surface.h"

namespace sim {

namespace {

constexpr std::uint32_t kHomeMsPerMinute = 60 * 1000;
constexpr int kClockTop = 12;

// The minute of the clock's last paint, since boot.
std::uint32_t paintedMinute = 0;

std::uint32_t MinuteNow() {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.Now() / kHomeMsPerMinute;
}

// The clock's two lines, centred, white on the Home screen's colour.
void DrawClock(Surface& surface, std::uint32_t ms, int fontPixelSize) {
    const TextRenderer& font = DeviceFont(fontPixelSize);
    const PhoneClockTexts clock = PhoneClockAt(ms);
    const TextStyle style{kBarTextColour, false, kHomeScreenColour};
    const int width = surface.Width();
    const int line = font.LineHeight();
    font.DrawLine(surface, {0, kClockTop, width, kClockTop + line}, clock.time,
                  kDtSingleLine | kDtCenter, style);
    font.DrawLine(surface, {0, kClockTop + line, width, kClockTop + 2 * line}, clock.date,
                  kDtSingleLine | kDtCenter, style);
}

}  // namespace

void GiveHomeScreenItsSoftKeys(HWND home) {
    GiveOwnSoftKeys(home, u"Start", u"Contacts");
}

// Drawn into its surface at once: the shell's paint costs no device time beyond the bracket,
// so the programs' times stay as they were.
void PaintHomeScreen(HWND home) {
    PAINTSTRUCT paint;
    BeginPaint(home, &paint);
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        if (DeviceWindow* window = Windows(device).Window(home)) {
            Surface& surface = SurfaceOf(*window);
            surface.Fill(surface.Bounds(), kHomeScreenColour);
            paintedMinute = device.Now() / kHomeMsPerMinute;
            DrawClock(surface, device.Now(), device.Config().profile.fontPixelSize);
        }
    }
    EndPaint(home, &paint);
}

void OnHomeScreenActivated(HWND home) {
    if (MinuteNow() != paintedMinute) InvalidateRect(home, nullptr, TRUE);
}

void OnHomeScreenKeyUp(HWND home, WPARAM vk) {
    if (vk == VK_THOME) {
        TheStartMenu().Close();
        SetForegroundWindow(home);
    } else if (vk == VK_TSOFT1 && GetForegroundWindow() == home) {
        TheStartMenu().Open();
    }
}

}  // namespace sim
