// BitBlt on the device, Wine-style with sentinel pixels: a plain copy (SRCCOPY) only where
// both the source and the destination have pixels, every other pixel left as it was, and
// the other raster operations bit by bit.
#include <gtest/gtest.h>

#include <functional>

#include "sim/driver/driver.h"
#include "sim/screen/screen_composer.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
namespace {

// Compares what BitBlt leaves in a bitmap or window with a picture worked out independently, pixel
// by pixel. The GDI calls run inside RunInDevice, and the results come back as Surface values read
// through the driver. For memory bitmaps, BlitIntoSentinel supplies a fresh target for a blit, so
// leftovers of one case cannot hide a fault in the next. Expected applies the copying rule to the
// same numbers, and a refused operation must leave the sentinel bitmap whole. This constant is put
// into the last error before failing calls, so the error read afterwards is known to be theirs.
constexpr DWORD kUntouched = 0xDEAD;

// x, y, width and height describe the block in the destination, sourceX and sourceY its origin in
// the source. Origins may be negative or past an edge, and sizes may be zero or negative.
struct BlitCase {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
};

// What the 5 x 4 sentinel bitmap looks like after the 3 x 2 pattern was copied onto it.
Surface Expected(const BlitCase& c) {
    const Surface source = SmallPattern();
    Surface expected(5, 4, kSentinel);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The right and bottom edges are exclusive, so a zero width or a negative height
            // selects no pixel: with y 1 and height -2, no row is both at least 1 and below -1.
            const bool inBlock = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
            const int fromX = x - c.x + c.sourceX;
            const int fromY = y - c.y + c.sourceY;
            // A block pixel without a source pixel keeps the sentinel. With source origin (2, 1)
            // only the target's (0, 0) is copied, since (1, 0) would need column 3 of a source
            // three wide.
            if (inBlock && source.Contains(fromX, fromY)) {
                expected.SetPixel(x, y, source.Pixel(fromX, fromY));
            }
        }
    }
    return expected;
}

class BitBltTest : public ::testing::Test {
  protected:
    // Copies with `blit` from a memory DC holding the pattern to one holding a fresh
    // sentinel bitmap, and gives that bitmap's pixels afterwards.
    Surface BlitIntoSentinel(const std::function<void(HDC to, HDC from)>& blit) {
        HDC to = CreateCompatibleDC(nullptr);
        HDC from = CreateCompatibleDC(nullptr);
        HBITMAP target = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kSentinelBitmap));
        SelectObject(to, target);
        SelectObject(from, LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kPatternBitmap)));
        blit(to, from);
        // The pixels are fetched by bitmap handle after the blit; a bitmap the driver does not
        // know gives a default Surface rather than an exception.
        return driver.BitmapSurface(reinterpret_cast<std::uintptr_t>(target)).value_or(Surface());
    }

    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

TEST_F(BitBltTest, CopiesOnlyWhereBothBitmapsHavePixels) {
    // Clipping moves both origins together. For the block at (-1, -1), target pixel (0, 0) takes
    // source pixel (1, 1), and only two pixels are copied. The rows that copy nothing must still
    // return TRUE.
    const BlitCase cases[] = {
        {"inside both", 1, 1, 3, 2, 0, 0},
        {"block larger than both", -1, -1, 10, 10, 0, 0},
        {"from inside the source", 0, 0, 5, 4, 2, 1},
        {"past the destination's corner", 3, 2, 3, 2, 0, 0},
        {"from before the source", 0, 0, 3, 2, -1, -1},
        {"wholly outside the destination", 5, 0, 3, 2, 0, 0},
        {"wholly outside the source", 0, 0, 3, 2, 3, 0},
        {"no width", 1, 1, 0, 2, 0, 0},
        {"negative height", 1, 1, 3, -2, 0, 0},
    };
    RunInDevice(driver, [&] {
        for (const BlitCase& c : cases) {
            // Starts as the opposite of the expected answer, so a blit that never ran cannot pass.
            BOOL result = FALSE;
            Surface after = BlitIntoSentinel([&](HDC to, HDC from) {
                result =
                    BitBlt(to, c.x, c.y, c.width, c.height, from, c.sourceX, c.sourceY, SRCCOPY);
            });
            EXPECT_EQ(result, TRUE) << c.name;
            EXPECT_TRUE(PictureAt(after, Expected(c), 0, 0, 0)) << c.name;
        }
    });
}

// The other raster operations combine source and destination bit by bit: where both have
// pixels for those that read the source, over the whole block for those that do not.
TEST_F(BitBltTest, OtherRasterOperationsCombineBitByBit) {
    struct Operation {
        DWORD rop;
        bool readsSource;
        std::function<Rgb(Rgb source, Rgb destination)> pixel;
    };
    const Operation operations[] = {
        {0x00EE0086 /* SRCPAINT */, true, [](Rgb s, Rgb d) { return s | d; }},
        {0x008800C6 /* SRCAND */, true, [](Rgb s, Rgb d) { return s & d; }},
        {0x00660046 /* SRCINVERT */, true, [](Rgb s, Rgb d) { return s ^ d; }},
        {0x00000042 /* BLACKNESS */, false, [](Rgb, Rgb) { return kBlack; }},
        {0x00FF0062 /* WHITENESS */, false, [](Rgb, Rgb) { return kWhite; }},
        {0x00550009 /* DSTINVERT */, false, [](Rgb, Rgb d) { return d ^ kWhite; }},
        {0, false, [](Rgb, Rgb) { return kBlack; }},
    };
    const Surface source = SmallPattern();
    RunInDevice(driver, [&] {
        for (const Operation& operation : operations) {
            BOOL result = FALSE;
            SetLastError(kUntouched);
            Surface after = BlitIntoSentinel([&](HDC to, HDC from) {
                result = BitBlt(to, 0, 0, 5, 4, from, 0, 0, operation.rop);
            });
            EXPECT_EQ(result, TRUE) << operation.rop;
            EXPECT_EQ(GetLastError(), kUntouched) << operation.rop;
            Surface expected(5, 4, kSentinel);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 5; ++x) {
                    if (operation.readsSource && !source.Contains(x, y)) continue;
                    expected.SetPixel(x, y, operation.pixel(source.Pixel(x, y), kSentinel));
                }
            }
            EXPECT_EQ(after, expected) << operation.rop;
        }
    });
}

TEST_F(BitBltTest, AnInvalidDcOnEitherSideFails) {
    RunInDevice(driver, [&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HDC notADc = reinterpret_cast<HDC>(0x4320);
        // The cast gives the third pair the same type as the others; a bare nullptr would make the
        // list's element types differ and fail to compile.
        for (auto [to, from] : {std::pair{notADc, dc}, std::pair{dc, notADc},
                                std::pair{static_cast<HDC>(nullptr), dc}}) {
            SetLastError(kUntouched);
            EXPECT_EQ(BitBlt(to, 0, 0, 1, 1, from, 0, 0, SRCCOPY), FALSE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
    });
}

// A paint DC clips to its window's client area: nothing lands beside the window.
TEST_F(BitBltTest, APaintDcClipsToTheClientArea) {
    Surface window;
    Surface screen;
    RunInDevice(driver, [&] {
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory,
                     LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kTopDownBitmap)));
        // The paint body has to be in place before UpdateWindow, which makes the window paint at
        // once. It borrows `memory` by reference, which is still alive then.
        SetTestPaint([&](HWND handle) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(handle, &paint);
            // The client area is 20 x 10, so a block starting at (18, 8) has room for just 2 x 2
            // pixels. Being clipped is no failure, hence TRUE.
            EXPECT_EQ(BitBlt(dc, 18, 8, 30, 30, memory, 0, 0, SRCCOPY), TRUE);
            EndPaint(handle, &paint);
        });
        HWND handle = CreateTestWindow({0, 27, 20, 10, GRAY_BRUSH});
        UpdateWindow(handle);
        window = SurfaceOfWindow(driver, handle);
        screen = driver.Screenshot();
    });
    EXPECT_TRUE(PictureAt(window, WidePattern(), 18, 8, MakeRgb(0x80, 0x80, 0x80)));
    // The window's own surface cannot show a spill onto the screen. This 40 x 40 crop includes the
    // strips to the right of and below the window, which must keep the home screen's colour.
    EXPECT_TRUE(PictureAt(Crop(screen, {0, 27, 40, 40}), window, 0, 0, kHomeScreenColour));
}

}  // namespace
}  // namespace quorvel_test
