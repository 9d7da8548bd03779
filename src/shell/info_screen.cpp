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
    // Only a width of exactly 240 is the wide screen; every other width is narrow.
    const InfoScreenLayout& layout = screenWidth == kWideScreenWidth ? kWideLayout : kNarrowLayout;
    // The paint begins here, and the class's white background is erased first.
    WindowPainter painter(window, appInstance);
    painter.DrawPicture(layout.bannerY, layout.bannerX, pictures[0]);
    for (int line = 0; line < kInfoLineCount; ++line) {
        painter.DrawCenteredText(kInfoLines[line], kLineExtraBottom, layout.lineTops[line]);
    }
}
