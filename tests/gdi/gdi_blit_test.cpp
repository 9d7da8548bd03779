/*
 * Checks copying a block of pixels between surfaces by working out separately what each
 * destination pixel must hold. Each table case copies from a source whose pixels all differ into a
 * destination filled with a sentinel colour, then compares pixel by pixel and counts the changes.
 * Further tests cover empty surfaces, overlapping moves within one surface, clipped fills, access
 * outside the bounds and rectangle intersection.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "sim/gdi/surface.h"

namespace sim {
namespace {

constexpr Rgb kSentinel = 0xABCDEF;

// Every source pixel different, so a pixel taken from the wrong place shows.
Rgb SourcePixel(int x, int y) {
    // Pixel (4, 3) gives 0x14, 0x43, 0x77. The constant 0x77 occurs in no byte of kSentinel, so a
    // copied pixel cannot pass for an untouched one.
    return MakeRgb(0x10 + x, 0x40 + y, 0x77);
}

Surface MakeSource(int width, int height) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) s.SetPixel(x, y, SourcePixel(x, y));
    return s;
}

struct BlitCase {
    std::string name;
    // Destination corner, block size and source corner. All six may be negative or close to the
    // int limits.
    int dx, dy, w, h, sx, sy;
    ClipRect clip;
    int copied;  // how many destination pixels change
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BlitCase's namespace for
// failures to show the name instead of raw bytes.
void PrintTo(const BlitCase& c, std::ostream* os) {
    *os << c.name;
}

// What a blit means, pixel by pixel: the destination pixel takes the source
// pixel it maps to when it is inside the block, inside the clip and the
// source pixel exists; otherwise it stays.
Rgb Expected(const BlitCase& c, const Surface& src, int x, int y) {
    // Widened before subtracting, because with dy at INT_MIN row 0 gives by = 2147483648, one more
    // than an int holds.
    const long long bx = static_cast<long long>(x) - c.dx, by = static_cast<long long>(y) - c.dy;
    const long long srcX = bx + c.sx, srcY = by + c.sy;
    const bool inBlock = bx >= 0 && by >= 0 && bx < c.w && by < c.h;
    const bool inSource = srcX >= 0 && srcY >= 0 && srcX < src.Width() && srcY < src.Height();
    if (!inBlock || !inSource || !c.clip.Contains(x, y)) return kSentinel;
    return src.Pixel(static_cast<int>(srcX), static_cast<int>(srcY));
}

class BlitTest : public testing::TestWithParam<BlitCase> {};

TEST_P(BlitTest, CopiesOnlyWhereSourceDestinationAndClipMeet) {
    const BlitCase& c = GetParam();
    const Surface src = MakeSource(5, 4);
    Surface dst(8, 6, kSentinel);
    Blit(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, c.clip);
    int changed = 0;
    for (int y = 0; y < dst.Height(); ++y) {
        for (int x = 0; x < dst.Width(); ++x) {
            EXPECT_EQ(dst.Pixel(x, y), Expected(c, src, x, y)) << "at " << x << "," << y;
            // The comparison adds 1 for a changed pixel and 0 for an untouched one.
            changed += dst.Pixel(x, y) != kSentinel;
        }
    }
    // A count worked out by hand, so a mistake shared by Blit and Expected would still show.
    EXPECT_EQ(changed, c.copied);
}

const ClipRect kAll = ClipRect::Unbounded();

// In OffLeftAndTopOfDestination, the corner (-2, -1) leaves columns 0 to 2 and rows 0 to 2, so 9
// pixels. In FarNegativeOriginWithHugeBlock, column 0 is block column 2147483638, and adding the
// source origin brings it back to source column 0, so all 20 pixels land.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitTest,
    testing::Values(BlitCase{"WholeSourceInside", 1, 1, 5, 4, 0, 0, kAll, 20},
                    BlitCase{"BlockLargerThanSource", 0, 0, 8, 6, 0, 0, kAll, 20},
                    BlitCase{"ClientSizedBlockAtOffset", 2, 1, 8, 6, 0, 0, kAll, 20},
                    BlitCase{"PartOfSource", 3, 2, 2, 2, 1, 1, kAll, 4},
                    BlitCase{"OffLeftAndTopOfDestination", -2, -1, 5, 4, 0, 0, kAll, 9},
                    BlitCase{"OffRightAndBottomOfDestination", 6, 4, 5, 4, 0, 0, kAll, 4},
                    BlitCase{"NegativeSourceOrigin", 0, 0, 5, 4, -2, -1, kAll, 9},
                    BlitCase{"SourceOriginPastSource", 0, 0, 5, 4, 5, 0, kAll, 0},
                    BlitCase{"ClippedToRectangle", 0, 0, 5, 4, 0, 0, ClipRect{1, 1, 3, 3}, 4},
                    BlitCase{"ClipOutsideBlock", 0, 0, 5, 4, 0, 0, ClipRect{6, 0, 8, 6}, 0},
                    BlitCase{"EmptyClip", 0, 0, 5, 4, 0, 0, ClipRect{2, 2, 2, 4}, 0},
                    BlitCase{"ZeroWidth", 0, 0, 0, 4, 0, 0, kAll, 0},
                    BlitCase{"NegativeHeight", 0, 0, 5, -4, 0, 0, kAll, 0},
                    BlitCase{"EntirelyOffDestination", 8, 0, 5, 4, 0, 0, kAll, 0},
                    BlitCase{"HugeBlockDoesNotOverflow", 0, 0, INT_MAX, INT_MAX, 0, 0, kAll, 20},
                    BlitCase{"FarCoordinatesDoNotOverflow", INT_MAX - 1, INT_MIN, INT_MAX, INT_MAX,
                             INT_MIN, INT_MAX, kAll, 0},
                    BlitCase{"FarNegativeOriginWithHugeBlock", INT_MIN + 10, 0, INT_MAX, 4,
                             INT_MIN + 10, 0, kAll, 20}),
    [](const testing::TestParamInfo<BlitCase>& info) { return info.param.name; });

TEST(BlitTest, EmptySurfacesAreHarmless) {
    Surface empty;
    Surface dst(4, 4, kSentinel);
    Blit(dst, 0, 0, 4, 4, empty, 0, 0);
    Blit(empty, 0, 0, 4, 4, dst, 0, 0);
    EXPECT_EQ(dst, Surface(4, 4, kSentinel));
}

// Within one surface an overlapping move must read every pixel before it is
// overwritten, in both directions.
TEST(BlitTest, OverlappingMoveWithinOneSurface) {
    for (int shift : {1, -1, 2, -2}) {
        Surface s = MakeSource(6, 6);
        // The reference must be taken before the move, since s is both source and destination.
        const Surface before = s;
        Blit(s, shift, shift, 6, 6, s, 0, 0);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const int fromX = x - shift, fromY = y - shift;
                // Pixels whose source falls outside keep their old value: with shift 2, (1, 0)
                // would come from (-1, -2).
                const Rgb want =
                    before.Contains(fromX, fromY) ? before.Pixel(fromX, fromY) : before.Pixel(x, y);
                EXPECT_EQ(s.Pixel(x, y), want) << "shift " << shift << " at " << x << "," << y;
            }
        }
    }
}

TEST(SurfaceTest, FillIsClippedToTheSurface) {
    Surface s(4, 3, kSentinel);
    // The edges are left, top, right, bottom, with right and bottom excluded, so only columns 0
    // and 1 of rows 1 and 2 change.
    s.Fill({-5, 1, 2, 100}, 0x123456);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.Pixel(x, y), (x < 2 && y >= 1) ? 0x123456u : kSentinel) << x << "," << y;
}

TEST(SurfaceTest, PixelsOutsideReadAsZeroAndIgnoreWrites) {
    Surface s(2, 2, kSentinel);
    s.SetPixel(-1, 0, 1);
    s.SetPixel(2, 1, 1);
    s.SetPixel(0, 2, 1);
    EXPECT_EQ(s, Surface(2, 2, kSentinel));
    EXPECT_EQ(s.Pixel(-1, 0), 0u);
    EXPECT_EQ(s.Pixel(0, 2), 0u);
    EXPECT_EQ(Surface(-3, 5).Width(), 0);
}

TEST(SurfaceTest, IntersectOfDisjointRectanglesIsEmpty) {
    EXPECT_EQ(Intersect({0, 0, 4, 4}, {2, 1, 9, 3}), (ClipRect{2, 1, 4, 3}));
    // The right edge is excluded, so rectangles that merely touch at x = 4 share no pixel.
    EXPECT_TRUE(Intersect({0, 0, 4, 4}, {4, 0, 8, 4}).IsEmpty());
}

}  // namespace
}  // namespace sim
