// The info screen's paint: the banner and the five usage lines, in the wide layout for a
// work-area width of exactly 240 whose stored bottom edge leaves room for its five lines (292
// or more: the 240 x 320 phone's 320), and in the narrow layout for every other work area.
#include "shell/info_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/picture_store.h"
#include "shell/app_globals.h"
#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "support/device_harness.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
namespace {

constexpr int kClientHeight = 266;  // the qvga work area's height

// Positions in client coordinates, with the origin at the window's top left. lineTops pairs with
// kLines by index, so it needs an entry for each line of text.
struct Layout {
    int bannerX;
    int bannerY;
    std::vector<int> lineTops;
};
// The banner is 176 pixels wide, so x 32 centres it in 240: (240 - 176) / 2.
const Layout kWide{32, 15, {105, 135, 175, 205, 235}};
const Layout kNarrow{0, 1, {82, 100, 120, 140, 160}};

// The order matters: the test compares the texts with the DrawTextW calls in the order they were
// made.
const std::vector<std::string> kLines = {
    "> get latest updates at <",   "www.quorvel.example",      "2,8 Up/Down 4,6 Left/Right",
    "1,3,7,9 - Diagonal 5-Select", "VolumeUP - switch On/Off",
};

struct LayoutCase {
    LONG width;
    LONG height;  // the stored bottom edge
    bool wide;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << "width " << c.width << ", height " << c.height;
}

class InfoScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {
  protected:
    // Paints the info screen into a window as wide as the work area, twice.
    void PaintTwice(LONG width, LONG height) {
        pid_ = RunInDevice(driver, [&] {
            appInstance = GetModuleHandleW(nullptr);
            screenWidth = width;
            screenHeight = height;
            LoadInfoScreenPictures();
            SetTestPaint([](HWND window) { PaintInfoScreen(window); });
            HWND window = CreateTestWindow({0, 27, width, kClientHeight, WHITE_BRUSH});
            UpdateWindow(window);
            first_ = SurfaceOfWindow(driver, window);
            Repaint(window);
            second_ = SurfaceOfWindow(driver, window);
        });
    }

    Driver driver{DriverOptions{"qvga", {}, QuorvelProgram()}};
    std::uint32_t pid_ = 0;
    Surface first_;
    Surface second_;
};

TEST_P(InfoScreenLayoutTest, PutsTheBannerAndTheFiveLinesWhereTheLayoutSays) {
    const LayoutCase param = GetParam();
    const Layout& layout = param.wide ? kWide : kNarrow;
    PaintTwice(param.width, param.height);

    const Surface banner = DecodedProgramPicture(110);
    EXPECT_EQ(Crop(first_, {layout.bannerX, layout.bannerY, layout.bannerX + banner.Width(),
                            layout.bannerY + banner.Height()}),
              banner);
    EXPECT_TRUE(AllOf(first_, {0, 0, param.width, layout.bannerY}, kWhite));
    EXPECT_TRUE(AllOf(first_, {0, 0, layout.bannerX, layout.lineTops[0]}, kWhite));

    std::vector<std::string> drawn;
    for (const TraceEntry& entry : driver.Trace(pid_, "DrawTextW")) {
        drawn.push_back(entry.detail.substr(entry.detail.find(", ") + 2));
    }
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const std::string rect = "{0," + std::to_string(layout.lineTops[i]) + "," +
                                 std::to_string(param.width) + "," +
                                 std::to_string(kClientHeight + 15) + "}";
        expected.push_back("\"" + kLines[i] + "\", -1, " + rect + ", 0x21");
    }
    // Both paints draw the same five lines.
    const std::vector<std::string> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(second_, first_) << "a repaint changed the screen";
}

INSTANTIATE_TEST_SUITE_P(Widths, InfoScreenLayoutTest,
                         ::testing::Values(LayoutCase{240, 320, true}, LayoutCase{176, 200, false},
                                           LayoutCase{239, 320, false}, LayoutCase{241, 320, false},
                                           LayoutCase{320, 320, false}, LayoutCase{320, 213, false},
                                           // Too short for the wide layout's fifth line.
                                           LayoutCase{240, 213, false}, LayoutCase{240, 291, false},
                                           LayoutCase{240, 292, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quorvel_test
