// The paint bracket on the device: BeginPaint erases with the class brush first (or leaves
// the erasing to the window), gives the client area as the area to paint, and EndPaint lets
// go of the paint DC; UpdateWindow paints at once, and only a window that needs it.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "sim/driver/driver.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/pixels.h"

namespace sim::test {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;

struct EraseCase {
    const char* name;
    int brush;                  // GetStockObject index; -1 for a class without a brush
    std::optional<Rgb> colour;  // what the erase paints
    BOOL leftToErase;           // PAINTSTRUCT.fErase
};

void PrintTo(const EraseCase& c, std::ostream* out) {
    *out << c.name;
}

class BeginPaintTest : public ::testing::TestWithParam<EraseCase> {
  protected:
    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

// The first paint puts the pattern in the corner; the second paints nothing itself.
TEST_P(BeginPaintTest, ErasesWithTheClassBrushFirst) {
    const EraseCase c = GetParam();
    PAINTSTRUCT seen = {};
    Surface erased;
    Surface kept;
    RunInDevice(driver, [&] {
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory,
                     LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kTopDownBitmap)));
        bool first = true;
        SetTestPaint([&](HWND window) {
            PAINTSTRUCT paint;
            std::memset(&paint, 0xCC, sizeof(paint));
            HDC dc = BeginPaint(window, &paint);
            EXPECT_EQ(dc, paint.hdc);
            if (first) BitBlt(dc, 0, 0, 4, 3, memory, 0, 0, SRCCOPY);
            first = false;
            seen = paint;
            EndPaint(window, &paint);
        });
        HWND window = CreateTestWindow({10, 40, kWidth, kHeight, c.brush});
        UpdateWindow(window);
        // Invalid without erasing: the picture stays, whatever the brush.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        EXPECT_EQ(seen.fErase, FALSE);
        kept = SurfaceOfWindow(driver, window);
        Repaint(window);
        erased = SurfaceOfWindow(driver, window);
    });
    const Surface before = c.brush == -1 || c.brush == NULL_BRUSH
                               ? Surface(kWidth, kHeight)
                               : Surface(kWidth, kHeight, *c.colour);
    Surface withPattern = before;
    Blit(withPattern, 0, 0, 4, 3, WidePattern(), 0, 0);
    EXPECT_EQ(kept, withPattern);
    EXPECT_EQ(erased, c.colour ? Surface(kWidth, kHeight, *c.colour) : withPattern);
    EXPECT_EQ(seen.fErase, c.leftToErase);
    EXPECT_EQ(seen.rcPaint.left, 0);
    EXPECT_EQ(seen.rcPaint.top, 0);
    EXPECT_EQ(seen.rcPaint.right, kWidth);
    EXPECT_EQ(seen.rcPaint.bottom, kHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Brushes, BeginPaintTest,
    ::testing::Values(EraseCase{"White", WHITE_BRUSH, kWhite, FALSE},
                      EraseCase{"LightGray", LTGRAY_BRUSH, MakeRgb(0xC0, 0xC0, 0xC0), FALSE},
                      EraseCase{"Gray", GRAY_BRUSH, MakeRgb(0x80, 0x80, 0x80), FALSE},
                      EraseCase{"DarkGray", DKGRAY_BRUSH, MakeRgb(0x40, 0x40, 0x40), FALSE},
                      EraseCase{"Black", BLACK_BRUSH, kBlack, FALSE},
                      EraseCase{"Null", NULL_BRUSH, std::nullopt, FALSE},
                      EraseCase{"NoBrush", -1, std::nullopt, TRUE}),
    [](const auto& info) { return std::string(info.param.name); });

class PaintTest : public ::testing::Test {
  protected:
    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndOnlyAWindowThatNeedsIt) {
    RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({});
        const int created = TestPaintCount();
        EXPECT_EQ(UpdateWindow(window), TRUE);
        EXPECT_EQ(TestPaintCount(), created + 1);
        EXPECT_EQ(UpdateWindow(window), TRUE);
        EXPECT_EQ(TestPaintCount(), created + 1) << "a valid window was painted again";
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        EXPECT_EQ(TestPaintCount(), created + 2);
        // The paint DCs were let go of by EndPaint.
        EXPECT_EQ(driver.DrawingObjectCount(PidOfWindow(driver, window)), 0u);
    });
}

TEST_F(PaintTest, AResizedWindowGetsASurfaceOfItsNewSize) {
    RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({0, 27, 40, 30, BLACK_BRUSH});
        UpdateWindow(window);
        SetWindowPos(window, nullptr, 0, 27, 50, 20, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_EQ(SurfaceOfWindow(driver, window).Width(), 50);
        EXPECT_EQ(SurfaceOfWindow(driver, window).Height(), 20);
        UpdateWindow(window);
        EXPECT_EQ(SurfaceOfWindow(driver, window), Surface(50, 20, kBlack));
    });
}

TEST_F(PaintTest, DrawingIntoTheDcOfAWindowThatIsGoneFails) {
    RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({});
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        DestroyWindow(window);
        HDC memory = CreateCompatibleDC(nullptr);
        EXPECT_EQ(BitBlt(dc, 0, 0, 1, 1, memory, 0, 0, SRCCOPY), FALSE);
        RECT rect = {0, 0, 50, 20};
        EXPECT_EQ(DrawTextW(dc, u"x", -1, &rect, DT_SINGLELINE), 0);
        EXPECT_EQ(EndPaint(window, &paint), FALSE);
    });
}

}  // namespace
}  // namespace sim::test
