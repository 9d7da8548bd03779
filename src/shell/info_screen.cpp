#include "shell/info_screen.h"

#include "display/maker_address.h"
#include "display/picture_store.h"
#include "display/window_painter.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"

namespace {

constexpr int kInfoLineCount = 5;

// Where the banner and the tops of the five lines go, in client coordinates.
struct InfoScreenLayout {
    LONG bannerY;
    LONG bannerX;
    LONG lineTops[kInfoLineCount];
};

// x 32 centres the 176-pixel banner on the 240-pixel width.
constexpr InfoScreenLayout kWideLayout = {15, 32, {105, 135, 175, 205, 235}};
constexpr InfoScreenLayout kNarrowLayout = {1, 0, {82, 100, 120, 140, 160}};
constexpr LONG kLineExtraBottom = 15;

// The wide layout's fifth line takes the layout's 30-pixel pitch below its top, to 265 in the
// client area, which on a 240-wide phone begins under the 27-pixel status bar: the work area
// must reach down to 292 (the 240 x 320 phone's 293, stored as 320, does). A shorter one, the
// square 240 x 240 screen's, would cut the last lines off, so it gets the narrow layout.
constexpr LONG kWideLinePitch = 30;
constexpr LONG kWidePhoneStatusBar = 27;
constexpr LONG kWideLayoutLowestBottom =
    kWidePhoneStatusBar + kWideLayout.lineTops[kInfoLineCount - 1] + kWideLinePitch;

const InfoScreenLayout& LayoutThatFits() {
    const bool wide = screenWidth == kWideScreenWidth && screenHeight >= kWideLayoutLowestBottom;
    return wide ? kWideLayout : kNarrowLayout;
}

const WCHAR* const kInfoLines[kInfoLineCount] = {
    TEXT("> get latest updates at <"),  kMakerAddress,
    TEXT("2,8 Up/Down 4,6 Left/Right"), TEXT("1,3,7,9 - Diagonal 5-Select"),
    TEXT("VolumeUP - switch On/Off"),
};

}  // namespace

void LoadInfoScreenPictures() {
    // This order puts the banner at index 0 and the popup's pictures at 1, 2 and 3.
    LoadPicture(kBannerPicture);
    LoadPicture(kThirdPromoPicture);
    LoadPicture(kFirstPromoPicture);
    LoadPicture(kSecondPromoPicture);
}

void PaintInfoScreen(HWND window) {
    // Only a width of exactly 240 with room below for all five lines is the wide screen.
    const InfoScreenLayout& layout = LayoutThatFits();
    // The paint begins here, and the class's white background is erased first.
    WindowPainter painter(window, appInstance);
    painter.DrawPicture(layout.bannerY, layout.bannerX, pictures[0]);
    for (int line = 0; line < kInfoLineCount; ++line) {
        painter.DrawCenteredText(kInfoLines[line], kLineExtraBottom, layout.lineTops[line]);
    }
}
