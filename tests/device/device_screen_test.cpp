// The screen as composed from the windows: visible top-level windows from the back of the
// z-order to its front, each with its visible children over it, between the status bar and
// the soft-key bar, which show the foreground window's title and its menu bar's two labels;
// without windows of programs, the Home screen.
#include <gtest/gtest.h>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/screen/screen_composer.h"
#include "support/device_harness.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
namespace {

constexpr Rgb kGray = MakeRgb(0x80, 0x80, 0x80);
constexpr int kStatusBar = 27;  // qvga
constexpr int kSoftKeyBar = 293;

int CountOf(const Surface& surface, const ClipRect& rect, Rgb colour) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) count += surface.Pixel(x, y) == colour;
    }
    return count;
}

class ScreenTest : public ::testing::Test {
  protected:
    Driver driver{DriverOptions{"qvga", {}, QuorvelProgram()}};
};

// The Home screen shows the phone's clock, two white lines near its top, and the soft keys
// Start and Contacts; the status bar has no title.
TEST_F(ScreenTest, WithoutWindowsTheHomeScreenShowsItsClockAndItsSoftKeys) {
    const Surface screen = driver.Screenshot();
    ASSERT_EQ(screen.Width(), 240);
    ASSERT_EQ(screen.Height(), 320);
    EXPECT_TRUE(AllOf(screen, {0, kStatusBar, 240, kStatusBar + 12}, kHomeScreenColour));
    EXPECT_GT(CountOf(screen, {0, kStatusBar + 12, 240, kStatusBar + 60}, kWhite), 100);
    EXPECT_TRUE(AllOf(screen, {0, kStatusBar + 60, 240, kSoftKeyBar}, kHomeScreenColour));
    EXPECT_LT(CountOf(screen, {0, kSoftKeyBar + 1, 120, 320}, kBarColour), 120 * 26);
    EXPECT_LT(CountOf(screen, {120, kSoftKeyBar + 1, 240, 320}, kBarColour), 120 * 26);
    EXPECT_TRUE(AllOf(screen, {30, 0, 190, kStatusBar}, kBarColour));
}

TEST_F(ScreenTest, WindowsAreDrawnFromTheBackToTheFrontAndOnlyWhenVisible) {
    Surface both, frontHidden, backRaised;
    RunInDevice(driver, [&] {
        HWND back = CreateTestWindow({0, 27, 240, 266, GRAY_BRUSH});
        HWND front = CreateTestWindow({10, 40, 50, 30, BLACK_BRUSH});
        UpdateWindow(back);
        UpdateWindow(front);
        both = driver.Screenshot();
        ShowWindow(front, SW_HIDE);
        frontHidden = driver.Screenshot();
        ShowWindow(front, SW_SHOW);
        UpdateWindow(front);
        SetForegroundWindow(back);
        backRaised = driver.Screenshot();
    });
    Surface expected(240, 266, kGray);
    expected.Fill({10, 13, 60, 43}, kBlack);
    EXPECT_TRUE(PictureAt(Crop(both, {0, kStatusBar, 240, kSoftKeyBar}), expected, 0, 0, 0));
    EXPECT_TRUE(AllOf(frontHidden, {0, kStatusBar, 240, kSoftKeyBar}, kGray));
    EXPECT_TRUE(AllOf(backRaised, {0, kStatusBar, 240, kSoftKeyBar}, kGray));
    // The foreground window's title is in the status bar.
    EXPECT_GT(CountOf(both, {30, 0, 190, kStatusBar}, kBarColour), 0);
    EXPECT_LT(CountOf(both, {30, 0, 190, kStatusBar}, kBarColour), 160 * kStatusBar);
}

TEST_F(ScreenTest, WindowsStayBetweenTheBars) {
    Surface screen;
    RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({-20, 0, 300, 320, WHITE_BRUSH});
        // A child under the status bar is covered by it too.
        HWND child = CreateTestWindow({200, 0, 40, 40, BLACK_BRUSH, window});
        UpdateWindow(window);
        UpdateWindow(child);
        screen = driver.Screenshot();
    });
    Surface expected(240, kSoftKeyBar - kStatusBar, kWhite);
    expected.Fill({180, 0, 220, 40 - kStatusBar}, kBlack);
    EXPECT_TRUE(PictureAt(Crop(screen, {0, kStatusBar, 240, kSoftKeyBar}), expected, 0, 0, 0));
    EXPECT_EQ(screen.Pixel(239, 0), kBarColour);
    EXPECT_EQ(screen.Pixel(200, 5), kBarColour);
    EXPECT_TRUE(AllOf(screen, {0, kSoftKeyBar + 1, 240, 320}, kBarColour));
}

// Children lie over their parent, placed in its client area and clipped to it (and to the
// windows it lies in); siblings that clip their siblings show the first created on top;
// hidden ones, and whatever lies in them, are not drawn.
TEST_F(ScreenTest, ChildrenAreDrawnOverTheirParentWithinIt) {
    const Surface bare = driver.Screenshot();
    Surface screen, parentHidden;
    RunInDevice(driver, [&] {
        const DWORD sibling = WS_VISIBLE | WS_CLIPSIBLINGS;
        HWND parent = CreateTestWindow({20, 40, 200, 200, GRAY_BRUSH});
        HWND top = CreateTestWindow({10, 10, 60, 60, BLACK_BRUSH, parent, sibling});
        const HWND windows[] = {
            parent, top, CreateTestWindow({5, 5, 10, 10, WHITE_BRUSH, top}),  // in the child
            // under the first child
            CreateTestWindow({50, 50, 100, 40, WHITE_BRUSH, parent, sibling}),
            CreateTestWindow({180, 150, 60, 80, LTGRAY_BRUSH, parent, sibling}),  // past the corner
        };
        HWND hidden = CreateTestWindow({100, 10, 50, 30, DKGRAY_BRUSH, parent, 0});
        // Visible, but in a hidden window.
        HWND inHidden = CreateTestWindow({0, 0, 10, 10, BLACK_BRUSH, hidden});
        for (HWND window : windows) UpdateWindow(window);
        UpdateWindow(inHidden);
        screen = driver.Screenshot();
        ShowWindow(parent, SW_HIDE);
        parentHidden = driver.Screenshot();
    });
    // Over the Home screen as it shows without them.
    const Surface home = Crop(bare, {0, kStatusBar, 240, kSoftKeyBar});
    Surface expected = home;
    const int top = 40 - kStatusBar;
    expected.Fill({20, top, 220, top + 200}, kGray);
    expected.Fill({70, top + 50, 170, top + 90}, kWhite);
    expected.Fill({30, top + 10, 90, top + 70}, kBlack);
    expected.Fill({35, top + 15, 45, top + 25}, kWhite);
    expected.Fill({200, top + 150, 220, top + 200}, MakeRgb(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(PictureAt(Crop(screen, {0, kStatusBar, 240, kSoftKeyBar}), expected, 0, 0, 0));
    EXPECT_TRUE(PictureAt(Crop(parentHidden, {0, kStatusBar, 240, kSoftKeyBar}), home, 0, 0, 0));
}

// GetPixel through a DC of the whole screen reads the screen as a screenshot shows it, the
// bars included.
TEST_F(ScreenTest, TheScreensDcReadsWhatTheScreenShows) {
    Surface screen;
    std::vector<COLORREF> read;
    RunInDevice(driver, [&] {
        HWND back = CreateTestWindow({0, 10, 240, 200, WHITE_BRUSH});
        HWND front = CreateTestWindow({30, 100, 150, 150, GRAY_BRUSH});
        CreateTestWindow({20, 20, 60, 60, BLACK_BRUSH, front});
        CreateTestWindow({100, 100, 80, 80, LTGRAY_BRUSH, front});
        UpdateWindow(back);
        UpdateWindow(front);
        screen = driver.Screenshot();
        HDC dc = GetDC(nullptr);
        for (int y = -1; y <= 320; y += 3) {
            for (int x = -1; x <= 240; x += 3) read.push_back(GetPixel(dc, x, y));
        }
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    });
    std::size_t i = 0;
    for (int y = -1; y <= 320; y += 3) {
        for (int x = -1; x <= 240; x += 3) {
            const COLORREF expected =
                screen.Contains(x, y) ? RGB(RedOf(screen.Pixel(x, y)), GreenOf(screen.Pixel(x, y)),
                                            BlueOf(screen.Pixel(x, y)))
                                      : CLR_INVALID;
            ASSERT_EQ(read[i++], expected) << "at " << x << "," << y;
        }
    }
}

TEST_F(ScreenTest, TheSoftKeyBarShowsTheForegroundWindowsMenuBarLabels) {
    Surface withBar, withoutBar;
    RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({0, 27, 240, 266, WHITE_BRUSH});
        SHMENUBARINFO info = {};
        info.cbSize = sizeof(info);
        info.hwndParent = window;
        info.nToolBarId = 105;  // the program's "Enable" and "Exit"
        info.hInstRes = GetModuleHandleW(nullptr);
        ASSERT_EQ(SHCreateMenuBar(&info), TRUE);
        UpdateWindow(window);
        withBar = driver.Screenshot();
        UpdateWindow(CreateTestWindow({0, 27, 240, 266, WHITE_BRUSH}));
        withoutBar = driver.Screenshot();
    });
    // The labels, light on the dark bar: the first near the left edge, the second near the
    // right one, nothing in the middle.
    const ClipRect left{0, kSoftKeyBar + 1, 60, 320};
    const ClipRect middle{60, kSoftKeyBar + 1, 180, 320};
    const ClipRect right{180, kSoftKeyBar + 1, 240, 320};
    EXPECT_GT(60 * 26 - CountOf(withBar, left, kBarColour), 40);
    EXPECT_TRUE(AllOf(withBar, middle, kBarColour));
    EXPECT_GT(60 * 26 - CountOf(withBar, right, kBarColour), 40);
    EXPECT_TRUE(AllOf(withBar, {0, kSoftKeyBar + 1, 5, 320}, kBarColour));
    EXPECT_TRUE(AllOf(withBar, {235, kSoftKeyBar + 1, 240, 320}, kBarColour));
    // The window without a bar in front: an empty soft-key bar.
    EXPECT_TRUE(AllOf(withoutBar, {0, kSoftKeyBar + 1, 240, 320}, kBarColour));
    // The menu bar itself is a window but no picture on the screen: the work area is white.
    EXPECT_TRUE(AllOf(withBar, {0, kStatusBar, 240, kSoftKeyBar}, kWhite));
}

}  // namespace
}  // namespace quorvel_test
