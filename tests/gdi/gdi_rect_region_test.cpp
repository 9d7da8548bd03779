// The rectangle region against a plain pixel set: after each sequence of operations it holds
// exactly the same pixels, in rectangles that never overlap, with the bounds of those pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/gdi/rect_region.h"

namespace sim {
namespace {

constexpr int kGrid = 24;  // every rectangle of the cases lies inside, give or take a step

enum class Op { Add, Subtract, Intersect };

// One operation, applied to the region and to the pixel set alike.
struct Step {
    Op op;
    ClipRect rect;
};

struct RegionCase {
    std::string name;
    std::vector<Step> steps;
    // Written out by hand, not derived from the model, so Bounds is checked against a second
    // source. It is {} when the region ends empty.
    ClipRect bounds;
};

// GoogleTest finds this by argument lookup and shows the case's name in place of its raw bytes.
void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

using Pixels = std::set<std::pair<int, int>>;

// Right and bottom are exclusive, so {5, 5, 5, 9} gives no pixels. Coordinates are cut to -24..47,
// which keeps the set to 72 x 72 at most; a case reaching further would go unchecked out there.
Pixels PixelsOf(const ClipRect& rect) {
    Pixels pixels;
    for (int y = std::max(rect.top, -kGrid); y < std::min(rect.bottom, 2 * kGrid); ++y) {
        for (int x = std::max(rect.left, -kGrid); x < std::min(rect.right, 2 * kGrid); ++x) {
            pixels.insert({x, y});
        }
    }
    return pixels;
}

class RectRegionTest : public testing::TestWithParam<RegionCase> {};

TEST_P(RectRegionTest, HoldsThePixelsOfItsOperationsInDisjointRectangles) {
    const RegionCase& c = GetParam();
    RectRegion region;
    Pixels model;
    for (const Step& step : c.steps) {
        const Pixels pixels = PixelsOf(step.rect);
        // Built apart from the model, which is still being walked while pixels are picked from it.
        Pixels next;
        switch (step.op) {
            case Op::Add:
                region.Add(step.rect);
                next = model;
                next.insert(pixels.begin(), pixels.end());
                break;
            case Op::Subtract:
                region.Subtract(step.rect);
                for (const auto& p : model) {
                    if (!pixels.contains(p)) next.insert(p);
                }
                break;
            case Op::Intersect:
                region.IntersectWith(step.rect);
                for (const auto& p : model) {
                    if (pixels.contains(p)) next.insert(p);
                }
                break;
        }
        model = std::move(next);
    }
    Pixels held;
    for (const ClipRect& rect : region.Rects()) {
        EXPECT_FALSE(rect.IsEmpty());
        for (const auto& p : PixelsOf(rect)) {
            // insert reports false for a pixel that is already held, which means that an earlier
            // rectangle covers it too.
            EXPECT_TRUE(held.insert(p).second)
                << "two rectangles hold " << p.first << "," << p.second;
        }
    }
    EXPECT_EQ(held, model);
    // Runs from -2 to 25, so Contains is also asked about points outside the region.
    for (int y = -2; y < kGrid + 2; ++y) {
        for (int x = -2; x < kGrid + 2; ++x) {
            EXPECT_EQ(region.Contains(x, y), model.contains({x, y})) << x << "," << y;
        }
    }
    EXPECT_EQ(region.IsEmpty(), model.empty());
    EXPECT_EQ(region.Bounds(), c.bounds);
}

// Edges that only touch share nothing: {0, 0, 10, 10} cut to {10, 0, 20, 10} ends empty. In
// IntersectClipsToARect the two rectangles keep columns 5 to 9 and 12 to 14, so the bounds span 5
// to 15 across the gap. In AddAcrossAHole the strip gives back 40 of the hole's 100 pixels and
// overlaps the rest of the square, which must not be held twice. The names become test names, so
// they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Operations, RectRegionTest,
    testing::Values(
        RegionCase{"Empty", {}, {}},
        RegionCase{"EmptyRectAddsNothing", {{Op::Add, {5, 5, 5, 9}}}, {}},
        RegionCase{"OneRect", {{Op::Add, {2, 3, 8, 9}}}, {2, 3, 8, 9}},
        RegionCase{"OverlappingRects",
                   {{Op::Add, {0, 0, 10, 10}}, {Op::Add, {5, 5, 15, 15}}},
                   {0, 0, 15, 15}},
        RegionCase{"RectInsideAnother",
                   {{Op::Add, {0, 0, 10, 10}}, {Op::Add, {2, 2, 4, 4}}},
                   {0, 0, 10, 10}},
        RegionCase{"SeparateRects",
                   {{Op::Add, {0, 0, 4, 4}}, {Op::Add, {10, 12, 14, 20}}},
                   {0, 0, 14, 20}},
        RegionCase{"HoleKeepsTheBounds",
                   {{Op::Add, {0, 0, 20, 20}}, {Op::Subtract, {5, 5, 10, 10}}},
                   {0, 0, 20, 20}},
        RegionCase{"StripOffAnEdgeShrinksTheBounds",
                   {{Op::Add, {0, 0, 20, 20}}, {Op::Subtract, {-5, -5, 10, 25}}},
                   {10, 0, 20, 20}},
        RegionCase{"SubtractEverything",
                   {{Op::Add, {0, 0, 5, 5}}, {Op::Add, {8, 8, 9, 9}}, {Op::Subtract, {0, 0, 9, 9}}},
                   {}},
        RegionCase{
            "AddAcrossAHole",
            {{Op::Add, {0, 0, 20, 20}}, {Op::Subtract, {5, 5, 15, 15}}, {Op::Add, {8, 0, 12, 20}}},
            {0, 0, 20, 20}},
        RegionCase{"IntersectClipsToARect",
                   {{Op::Add, {0, 0, 10, 10}},
                    {Op::Add, {12, 12, 22, 22}},
                    {Op::Intersect, {5, 5, 15, 15}}},
                   {5, 5, 15, 15}},
        RegionCase{"IntersectWithNothing",
                   {{Op::Add, {0, 0, 10, 10}}, {Op::Intersect, {10, 0, 20, 10}}},
                   {}}),
    [](const auto& info) { return info.param.name; });

TEST(RectRegionOffsetTest, MovesEveryRectangle) {
    RectRegion region({0, 0, 4, 4});
    region.Add({10, 10, 12, 13});
    const RectRegion moved = region.Offset(3, -2);
    // The bounds were {0, 0, 12, 13}; 3 is added to left and right, and 2 taken from top and
    // bottom.
    EXPECT_EQ(moved.Bounds(), (ClipRect{3, -2, 15, 11}));
    EXPECT_TRUE(moved.Contains(3, -2));
    // The last pixel of the second rectangle: 11 + 3 across and 12 - 2 down.
    EXPECT_TRUE(moved.Contains(14, 10));
    EXPECT_FALSE(moved.Contains(2, -2));
    // Moving neither joins rectangles nor splits them.
    EXPECT_EQ(moved.Rects().size(), region.Rects().size());
}

}  // namespace
}  // namespace sim
