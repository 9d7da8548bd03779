// DrawTextW on the device: one line in the system font, black on an opaque white box, placed
// by the format flags; the length -1 runs to the terminator. The gray window shows the box.
#include <gtest/gtest.h>

#include <functional>

#include "sim/driver/driver.h"
#include "sim/gdi/device_font.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
namespace {

constexpr Rgb kGray = MakeRgb(0x80, 0x80, 0x80);
constexpr DWORD kUntouched = 0xDEAD;
const RECT kRect = {10, 5, 90, 35};
constexpr const char16_t* kText = u"Ab";

class DrawTextTest : public ::testing::Test {
  protected:
    // Draws into a gray 100 x 40 window with `draw`, and gives the window's surface.
    Surface DrawInWindow(const std::function<void(HDC)>& draw) {
        Surface surface;
        RunInDevice(driver, [&] {
            SetTestPaint([&](HWND window) {
                PAINTSTRUCT paint;
                draw(BeginPaint(window, &paint));
                EndPaint(window, &paint);
            });
            HWND window = CreateTestWindow({0, 27, 100, 40, GRAY_BRUSH});
            UpdateWindow(window);
            surface = SurfaceOfWindow(driver, window);
        });
        return surface;
    }

    const TextRenderer& Font() const { return DeviceFont(driver.Profile().fontPixelSize); }

    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

struct PlacementCase {
    const char* name;
    UINT format;
    // The box's left and top, and DrawTextW's answer, from the text's width and height.
    std::function<int(int width)> left;
    std::function<int(int height)> top;
    std::function<int(int height)> result;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class DrawTextPlacementTest : public DrawTextTest,
                              public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(DrawTextPlacementTest, PutsTheLinesBoxWhereTheFlagsSay) {
    const PlacementCase& c = GetParam();
    int result = 0;
    Surface surface = DrawInWindow([&](HDC dc) {
        RECT rect = kRect;
        result = DrawTextW(dc, kText, -1, &rect, c.format);
    });
    const int width = Font().Measure(kText).width;
    const int height = Font().LineHeight();
    const int left = c.left(width);
    const int top = c.top(height);
    EXPECT_EQ(result, c.result(height));
    EXPECT_TRUE(AllOf(surface, {0, 0, 100, top}, kGray));
    EXPECT_EQ(SpanOfRow(surface, top, kGray), (Span{left, left + width}));
    EXPECT_TRUE(AllOf(surface, {0, top + height, 100, 40}, kGray));
    // Black on white, and nothing but greys between.
    bool black = false;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Rgb pixel = surface.Pixel(x, y);
            black = black || pixel == kBlack;
            EXPECT_TRUE(RedOf(pixel) == GreenOf(pixel) && GreenOf(pixel) == BlueOf(pixel));
        }
    }
    EXPECT_TRUE(black);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DrawTextPlacementTest,
    ::testing::Values(PlacementCase{"Left", DT_SINGLELINE, [](int) { return 10; },
                                    [](int) { return 5; }, [](int h) { return h; }},
                      PlacementCase{"Center", DT_SINGLELINE | DT_CENTER,
                                    [](int w) { return 10 + (80 - w) / 2; }, [](int) { return 5; },
                                    [](int h) { return h; }},
                      PlacementCase{"Right", DT_SINGLELINE | DT_RIGHT, [](int w) { return 90 - w; },
                                    [](int) { return 5; }, [](int h) { return h; }},
                      PlacementCase{"VCenter", DT_SINGLELINE | DT_VCENTER, [](int) { return 10; },
                                    [](int h) { return 5 + (30 - h) / 2; },
                                    [](int h) { return (30 - h) / 2 + h; }},
                      PlacementCase{"Bottom", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                                    [](int w) { return 90 - w; }, [](int h) { return 35 - h; },
                                    [](int) { return 30; }},
                      // The vertical flags count only with DT_SINGLELINE.
                      PlacementCase{"VCenterWithoutSingleLine", DT_VCENTER | DT_CENTER,
                                    [](int w) { return 10 + (80 - w) / 2; }, [](int) { return 5; },
                                    [](int h) { return h; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTextTest, LengthMinusOneRunsToTheTerminatorAndAnyOtherCountsUnits) {
    Surface whole = DrawInWindow([](HDC dc) {
        RECT rect = kRect;
        DrawTextW(dc, u"Hi there", -1, &rect, DT_SINGLELINE);
    });
    Surface counted = DrawInWindow([](HDC dc) {
        RECT rect = kRect;
        DrawTextW(dc, u"Hi there, and more", 8, &rect, DT_SINGLELINE);
    });
    EXPECT_EQ(counted, whole);
    EXPECT_NE(whole, Surface(100, 40, kGray));
}

TEST_F(DrawTextTest, EachLineFeedStartsALineWithoutSingleLine) {
    int result = 0;
    Surface surface = DrawInWindow([&](HDC dc) {
        RECT rect = kRect;
        result = DrawTextW(dc, u"Ab\nAb", -1, &rect, 0);
    });
    const int height = Font().LineHeight();
    EXPECT_EQ(result, 2 * height);
    const int width = Font().Measure(kText).width;
    EXPECT_EQ(SpanOfRow(surface, 5, kGray), (Span{10, 10 + width}));
    EXPECT_EQ(SpanOfRow(surface, 5 + height, kGray), (Span{10, 10 + width}));
}

TEST_F(DrawTextTest, CalcRectMeasuresAndDrawsNothing) {
    RECT rect = kRect;
    int result = 0;
    Surface surface = DrawInWindow(
        [&](HDC dc) { result = DrawTextW(dc, kText, -1, &rect, DT_SINGLELINE | DT_CALCRECT); });
    EXPECT_EQ(result, Font().LineHeight());
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 10 + Font().Measure(kText).width);
    EXPECT_EQ(rect.bottom, 5 + Font().LineHeight());
    EXPECT_EQ(surface, Surface(100, 40, kGray));
}

TEST_F(DrawTextTest, DrawsIntoTheBitmapOfAMemoryDc) {
    Surface canvas;
    RunInDevice(driver, [&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kCanvasBitmap));
        SelectObject(dc, bitmap);
        RECT rect = {0, 0, 80, 24};
        EXPECT_EQ(DrawTextW(dc, kText, -1, &rect, DT_SINGLELINE), Font().LineHeight());
        canvas = driver.BitmapSurface(reinterpret_cast<std::uintptr_t>(bitmap)).value();
    });
    EXPECT_NE(SpanOfRow(canvas, 8, kWhite), Span{});
}

TEST_F(DrawTextTest, BadArgumentsDrawNothing) {
    Surface surface = DrawInWindow([&](HDC dc) {
        RECT rect = kRect;
        struct Case {
            const char* name;
            HDC dc;
            const char16_t* text;
            int length;
            RECT* rect;
            DWORD error;  // 0: none set
        };
        // No text is one empty line: its height, and nothing drawn.
        for (int length : {-1, 0}) {
            SetLastError(kUntouched);
            EXPECT_EQ(DrawTextW(dc, length == 0 ? kText : u"", length, &rect, DT_SINGLELINE),
                      Font().LineHeight())
                << length;
            EXPECT_EQ(GetLastError(), kUntouched);
        }
        const Case cases[] = {
            {"no rectangle", dc, kText, -1, nullptr, ERROR_INVALID_PARAMETER},
            {"no text", dc, nullptr, -1, &rect, ERROR_INVALID_PARAMETER},
            {"negative length", dc, kText, -2, &rect, ERROR_INVALID_PARAMETER},
            {"not a DC", reinterpret_cast<HDC>(0x4320), kText, -1, &rect, ERROR_INVALID_HANDLE},
        };
        for (const Case& c : cases) {
            SetLastError(kUntouched);
            EXPECT_EQ(DrawTextW(c.dc, c.text, c.length, c.rect, DT_SINGLELINE), 0) << c.name;
            EXPECT_EQ(GetLastError(), c.error == 0 ? kUntouched : c.error) << c.name;
        }
    });
    EXPECT_EQ(surface, Surface(100, 40, kGray));
}

}  // namespace
}  // namespace quorvel_test
