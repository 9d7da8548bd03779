// The paint bracket on the device, as the windows' surfaces show it: BeginPaint has the
// background erased first (DefWindowProcW's WM_ERASEBKGND fills it with the class brush, or
// leaves it to the window), and EndPaint lets go of the paint DC; UpdateWindow paints at
// once, and only a window that needs it; each window, a child too, paints into a surface of
// its own. (What Win32 shows of all this is in tests/conformance/painting_cases.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "sim/driver/driver.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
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
        HDC windowDc = GetDC(window);
        DestroyWindow(window);
        HDC memory = CreateCompatibleDC(nullptr);
        for (HDC gone : {dc, windowDc}) {
            EXPECT_EQ(BitBlt(gone, 0, 0, 1, 1, memory, 0, 0, SRCCOPY), FALSE);
            RECT rect = {0, 0, 50, 20};
            EXPECT_EQ(DrawTextW(gone, u"x", -1, &rect, DT_SINGLELINE), 0);
            EXPECT_EQ(FillRect(gone, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
            EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
        }
        // EndPaint answers nonzero whatever became of the window, and lets go of the DC.
        EXPECT_EQ(EndPaint(window, &paint), TRUE);
        EXPECT_EQ(ReleaseDC(window, windowDc), 1);
        DeleteDC(memory);
        EXPECT_EQ(driver.DrawingObjectCount(PidOfWindow(driver, window)), 0u);
    });
}

// A child paints into its part of its top-level window's surface: the parent's paint, which
// comes first, lies under it, and the driver's surface of the child is that part.
TEST_F(PaintTest, AChildPaintsIntoItsPartOfItsTopLevelWindowsSurface) {
    Surface parentSurface, childSurface;
    RunInDevice(driver, [&] {
        HWND parent = CreateTestWindow({0, 27, 40, 30, GRAY_BRUSH});
        HWND child = CreateTestWindow({10, 5, 20, 10, BLACK_BRUSH, parent});
        SetTestPaint([&](HWND window) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT everything = {-100, -100, 100, 100};
            if (window == parent) {
                FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            }
            EndPaint(window, &paint);
        });
        UpdateWindow(parent);
        parentSurface = SurfaceOfWindow(driver, parent);
        childSurface = SurfaceOfWindow(driver, child);
    });
    Surface expected(40, 30, kWhite);
    expected.Fill({10, 5, 30, 15}, kBlack);
    EXPECT_EQ(parentSurface, expected);
    EXPECT_EQ(childSurface, Surface(20, 10, kBlack));
}

}  // namespace
}  // namespace quorvel_test
