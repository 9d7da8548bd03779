// The running program as a person sees it on each phone: its info screen in the work area,
// all five lines of it, the device's status bar above with the window's title, the soft keys
// "Enable" and "Exit" below.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/screen/screen_composer.h"
#include "sim/text/event_names.h"
#include "support/pixels.h"
#include "support/res_image.h"

using namespace sim;

namespace quorvel_test {
namespace {

using namespace std::chrono_literals;

class InfoScreenScreenshotTest : public ::testing::TestWithParam<std::string> {
  protected:
    Driver driver{DriverOptions{GetParam(), {}, QuorvelProgram()}};
};

// Pixels of the rectangle that are (or, for InkIn, are not) `colour`.
int CountIn(const Surface& surface, const ClipRect& rect, Rgb colour) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) count += surface.Pixel(x, y) == colour;
    }
    return count;
}

int InkIn(const Surface& surface, const ClipRect& rect, Rgb background) {
    return (rect.right - rect.left) * (rect.bottom - rect.top) - CountIn(surface, rect, background);
}

TEST_P(InfoScreenScreenshotTest, ShowsTheBannerTextAndSoftKeysBetweenTheBars) {
    driver.StartProgram();
    ASSERT_TRUE(driver.WaitIdle(20s));
    const Surface shot = driver.Screenshot();
    const DeviceProfile& profile = driver.Profile();
    ASSERT_EQ(shot.Width(), profile.width);
    ASSERT_EQ(shot.Height(), profile.height);
    const int top = profile.statusBarHeight;
    const int bottom = profile.height - profile.softKeyBarHeight;

    // The banner where the layout of this work area puts it: the wide layout only on the
    // 240 x 320 phone, the one screen 240 wide with room for it.
    const bool wide = profile.name == "qvga";
    const int bannerX = wide ? 32 : 0;
    const int bannerY = top + (wide ? 15 : 1);
    const Surface banner = DecodedProgramPicture(110);
    EXPECT_EQ(Crop(shot, {bannerX, bannerY, bannerX + 176, bannerY + 80}), banner);
    // Text on white below it, and nothing of the home screen: the window fills the area.
    const int textTop = bannerY + 80;
    EXPECT_GT(InkIn(shot, {0, textTop, profile.width, bottom}, kWhite), 200);
    EXPECT_EQ(CountIn(shot, {0, top, profile.width, bottom}, kHomeScreenColour), 0);
    // Five lines of text, each rows of ink with white above and below, the last one whole
    // above the soft-key bar.
    std::vector<Span> lines;
    for (int y = textTop; y < bottom; ++y) {
        const bool ink = InkIn(shot, {0, y, profile.width, y + 1}, kWhite) > 0;
        if (ink && (lines.empty() || lines.back().end < y)) lines.push_back({y, y + 1});
        if (ink) lines.back().end = y + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << "lines of text below the banner";
    EXPECT_LT(lines.back().end, bottom) << "the last line reaches the soft-key bar";
    EXPECT_GT(lines.back().end - lines.back().begin, profile.fontPixelSize / 2);

    // The status bar: the device's dark bar, with the title in light text.
    EXPECT_EQ(shot.Pixel(profile.width / 2, 0), kBarColour);
    EXPECT_GT(InkIn(shot, {20, 0, profile.width / 2, top}, kBarColour), 30);

    // The soft-key bar: "Enable" flush left, "Exit" flush right.
    const int middle = profile.width / 2;
    Span left{profile.width, 0};
    Span right{profile.width, 0};
    for (int y = bottom + 1; y < profile.height; ++y) {
        Span row = SpanOfRow(Crop(shot, {0, y, middle, y + 1}), 0, kBarColour);
        if (row.end > row.begin)
            left = {std::min(left.begin, row.begin), std::max(left.end, row.end)};
        row = SpanOfRow(Crop(shot, {middle, y, profile.width, y + 1}), 0, kBarColour);
        if (row.end > row.begin) {
            right = {std::min(right.begin, middle + row.begin),
                     std::max(right.end, middle + row.end)};
        }
    }
    EXPECT_LT(left.begin, 12) << "Enable is not at the left";
    EXPECT_LT(left.end, middle);
    EXPECT_GT(right.end, profile.width - 12) << "Exit is not at the right";
    EXPECT_GT(right.begin, middle);
}

TEST_P(InfoScreenScreenshotTest, SaveScreenshotWritesAPngAndNotesIt) {
    driver.StartProgram();
    ASSERT_TRUE(driver.WaitIdle(20s));
    const std::filesystem::path file = driver.StateDir() / "info.png";
    std::string error;
    ASSERT_TRUE(driver.SaveScreenshot(file, &error)) << error;
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
    std::vector<DeviceEvent> shots = driver.Events(sim::events::kShot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].Text("file"), file.string());
}

INSTANTIATE_TEST_SUITE_P(Phones, InfoScreenScreenshotTest,
                         ::testing::ValuesIn(DeviceProfile::Names()));

}  // namespace
}  // namespace quorvel_test
