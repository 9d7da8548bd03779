#include "sim/window/dialog_units.h"

#include "sim/gdi/device_font.h"

namespace sim {

namespace {

constexpr int kSystemFontPoints = 9;

// a * b / c, rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogBaseUnits BaseUnitsFor(const DeviceProfile& profile, int pointSize) {
    // The system font's pixel size fixes how many pixels a point has on this phone.
    const int pixels = pointSize <= 0 ? profile.fontPixelSize
                                      : MulDiv(pointSize, profile.fontPixelSize, kSystemFontPoints);
    const TextRenderer& font = DeviceFont(pixels < 1 ? 1 : pixels);
    // The platform's average character width: of the 52 letters, rounded.
    const int letters = font.Measure(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").width;
    return DialogBaseUnits{(letters / 26 + 1) / 2, font.LineHeight()};
}

int HorizontalPixels(const DialogBaseUnits& units, int dialogUnits) {
    return MulDiv(dialogUnits, units.x, 4);
}

int VerticalPixels(const DialogBaseUnits& units, int dialogUnits) {
    return MulDiv(dialogUnits, units.y, 8);
}

}  // namespace sim
