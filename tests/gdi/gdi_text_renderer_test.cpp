/*
 * Draws single lines of text on small surfaces and judges them by where the ink fell. Draw starts
 * from a fresh surface, keeps DrawLine's answer in last_ and returns the box InkBox finds, so each
 * call replaces the results of the one before. Expected places are worked out from the renderer's
 * own line height and widths, with a pixel or two allowed for the space around glyphs. Further
 * cases cover colours, fonts that fail to load, UTF-16 decoding and drawing from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/gdi/text_renderer.h"

namespace sim {
namespace {

constexpr Rgb kPaper = kWhite;

// The bounding box of every pixel that differs from the paper colour;
// empty when nothing was drawn.
ClipRect InkBox(const Surface& s, Rgb paper = kPaper) {
    // Starts inside out, so the first inked pixel sets all four sides. Right and bottom are one
    // past the ink: a single pixel at 5,7 gives {5, 7, 6, 8}. With no ink the box stays inside
    // out, and the return turns it into the plain empty rectangle.
    ClipRect box{s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.Pixel(x, y) == paper) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box.IsEmpty() ? ClipRect{} : box;
}

class TextRendererTest : public testing::Test {
  protected:
    TextRenderer renderer_{QUORVEL_DEVICE_FONT};
    Surface surface_{176, 220, kPaper};

    // Without a loaded font every later check would fail for the wrong reason, so the case stops
    // here.
    void SetUp() override { ASSERT_TRUE(renderer_.IsReady()) << renderer_.Error(); }

    ClipRect Draw(const ClipRect& rect, std::u16string_view text, unsigned format) {
        surface_ = Surface(176, 220, kPaper);
        last_ = renderer_.DrawLine(surface_, rect, text, format);
        return InkBox(surface_);
    }
    // What the last DrawLine returned: the distance from the rectangle's top to the bottom of the
    // line, not the bare line height, as the bottom and centre cases show.
    int last_ = 0;
};

TEST_F(TextRendererTest, MetricsSuitAPhoneScreen) {
    EXPECT_EQ(renderer_.PixelSize(), 12);
    EXPECT_EQ(renderer_.LineHeight(), renderer_.Ascent() + renderer_.Descent());
    // Five lines of the info screen sit 18 to 20 pixels apart.
    EXPECT_GE(renderer_.LineHeight(), 12);
    EXPECT_LE(renderer_.LineHeight(), 18);
    EXPECT_EQ(renderer_.Measure(u"").width, 0);
    EXPECT_EQ(renderer_.Measure(u"").height, renderer_.LineHeight());
    const TextExtent one = renderer_.Measure(u"Quorvel");
    const TextExtent two = renderer_.Measure(u"Quorvel Quorvel");
    EXPECT_GT(one.width, 30);
    // Two words and the space between them, so more than twice the one.
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_EQ(one.height, renderer_.LineHeight());
}

// The accented capital reaches the font's ascender, the descender of g its
// descender: together they span the line box.
TEST_F(TextRendererTest, DefaultPlacementPutsTheLineBoxAtTheTopLeft) {
    const ClipRect rect{10, 40, 170, 100};
    // No clipping, so ink placed too high or too far left would show.
    const ClipRect ink = Draw(rect, u"\u00C5gH", kDtSingleLine | kDtNoClip);
    EXPECT_EQ(last_, renderer_.LineHeight());
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.left, rect.left + 2);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LE(ink.top, rect.top + 2);
    EXPECT_LE(ink.bottom, rect.top + renderer_.LineHeight());
    EXPECT_GE(ink.bottom, rect.top + renderer_.LineHeight() - 2);
    EXPECT_LE(ink.right, rect.left + renderer_.Measure(u"\u00C5gH").width + 1);
}

TEST_F(TextRendererTest, NoVerticalFlagMeansTopEvenInATallRectangle) {
    const ClipRect rect{0, 120, 176, 195};  // client 176 x 180, top 120, extra bottom 15
    // Centred over the 75 pixels of height, an 18 pixel line would start at 120 + 57 / 2 = 148,
    // already below the 138 allowed for its bottom.
    const ClipRect ink = Draw(rect, u"Enable", kDtCenter | kDtSingleLine | kDtNoClip);
    EXPECT_GE(ink.top, 120);
    EXPECT_LE(ink.bottom, 120 + renderer_.LineHeight());
}

// H and I have equal side bearings, so their ink centre is the line's centre.
TEST_F(TextRendererTest, CentredLineIsCentredAcrossTheRectangle) {
    for (const ClipRect& rect : {ClipRect{0, 10, 176, 30}, ClipRect{0, 10, 175, 30},
                                 ClipRect{31, 10, 90, 30}, ClipRect{0, 10, 240, 30}}) {
        for (std::u16string_view text : {u"HIH", u"HIIIIH", u"I"}) {
            // Draw's surface is 176 wide, too narrow for the 240 pixel rectangle, so this case
            // makes its own.
            surface_ = Surface(240, 40, kPaper);
            renderer_.DrawLine(surface_, rect, text, kDtCenter | kDtSingleLine);
            const ClipRect ink = InkBox(surface_);
            const double inkCentre = (ink.left + ink.right) / 2.0;
            const double rectCentre = (rect.left + rect.right) / 2.0;
            // Glyphs sit on whole pixels while a centre may fall between two, as 87.5 does for the
            // width of 175, hence the tolerance.
            EXPECT_NEAR(inkCentre, rectCentre, 1.0)
                << "rect " << rect.left << ".." << rect.right << " text length " << text.size();
        }
    }
}

TEST_F(TextRendererTest, RightAlignedLineEndsAtTheRightEdge) {
    for (int right : {176, 150, 97}) {
        // Clipping is off so that ink past the edge is seen. That counts for 150 and 97; at 176
        // the surface itself ends.
        const ClipRect ink = Draw({0, 5, right, 30}, u"Exit", kDtRight | kDtSingleLine | kDtNoClip);
        EXPECT_LE(ink.right, right);
        EXPECT_GE(ink.right, right - 2) << "right " << right;
    }
}

TEST_F(TextRendererTest, CentreWinsOverRight) {
    const ClipRect both = Draw({0, 5, 176, 30}, u"HIH", kDtCenter | kDtRight | kDtSingleLine);
    const ClipRect centred = Draw({0, 5, 176, 30}, u"HIH", kDtCenter | kDtSingleLine);
    EXPECT_EQ(both, centred);
}

TEST_F(TextRendererTest, VerticalFlagsPlaceASingleLine) {
    const int h = renderer_.LineHeight();
    const ClipRect rect{0, 50, 176, 100};

    const ClipRect bottom = Draw(rect, u"\u00C5g", kDtBottom | kDtSingleLine);
    // The line ends at the rectangle's bottom, 100, which is 50 below its top whatever the line
    // height.
    EXPECT_EQ(last_, 50);
    EXPECT_LE(bottom.bottom, 100);
    EXPECT_GE(bottom.bottom, 98);

    const ClipRect middle = Draw(rect, u"\u00C5g", kDtVCenter | kDtSingleLine);
    // With a line height of 14 the top is 50 + 36 / 2 = 68, and DrawLine returns 18 + 14 = 32.
    const int top = 50 + (50 - h) / 2;
    EXPECT_EQ(last_, top - 50 + h);
    EXPECT_GE(middle.top, top);
    EXPECT_LE(middle.top, top + 2);

    // Without DT_SINGLELINE the platform ignores both.
    const ClipRect plainTop = Draw(rect, u"\u00C5g", 0);
    EXPECT_EQ(Draw(rect, u"\u00C5g", kDtBottom), plainTop);
    EXPECT_EQ(Draw(rect, u"\u00C5g", kDtVCenter), plainTop);
    // Belongs to the kDtVCenter draw just above: the flag was ignored, so the answer is the plain
    // line height.
    EXPECT_EQ(last_, h);
}

TEST_F(TextRendererTest, LinesAtDifferentTopsDoNotOverlap) {
    const int h = renderer_.LineHeight();
    // The last pair is exactly one line height apart, the closest that two lines may stand without
    // sharing a row.
    for (auto [first, second] : {std::pair{120, 170}, std::pair{82, 100}, std::pair{40, 40 + h}}) {
        const ClipRect a = Draw({0, first, 176, 220}, u"\u00C9jgy|", kDtCenter | kDtSingleLine);
        const ClipRect b = Draw({0, second, 176, 220}, u"\u00C9jgy|", kDtCenter | kDtSingleLine);
        EXPECT_LE(a.bottom, b.top) << first << " and " << second;
        // The same text leaves the same ink, so the tops differ by exactly the distance between
        // the rectangles.
        EXPECT_EQ(b.top - a.top, second - first);
    }
}

TEST_F(TextRendererTest, ClippedToTheRectangleUnlessNoClip) {
    const std::u16string wide(40, u'W');
    const ClipRect rect{20, 30, 100, 36};  // narrower and shorter than the line
    const ClipRect clipped = Draw(rect, wide, kDtSingleLine);
    EXPECT_GE(clipped.left, rect.left);
    EXPECT_LE(clipped.right, rect.right);
    EXPECT_LE(clipped.bottom, rect.bottom);
    EXPECT_FALSE(clipped.IsEmpty());

    // Shows that the text does run past the right and bottom edges, so the limits above were met
    // by clipping and not by short text.
    const ClipRect free = Draw(rect, wide, kDtSingleLine | kDtNoClip);
    EXPECT_GT(free.right, rect.right);
    EXPECT_GT(free.bottom, rect.bottom);
}

TEST_F(TextRendererTest, ExtraClipAndSurfaceEdgesBound) {
    const ClipRect clip{50, 0, 80, 220};
    surface_ = Surface(176, 220, kPaper);
    // The line starts at the rectangle's left, outside the clip, so its ink has to be cut on both
    // sides, at 50 and at 80.
    renderer_.DrawLine(surface_, {0, 0, 176, 20}, u"HHHHHHHHHHHHHHH", kDtSingleLine, {}, clip);
    const ClipRect ink = InkBox(surface_);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 80);

    // Rectangles reaching past every edge of the surface.
    for (const ClipRect& rect : {ClipRect{-30, -8, 20, 10}, ClipRect{150, 210, 400, 400},
                                 ClipRect{-1000000, 0, 1000000, 30}}) {
        // No ink is checked here: the draws only have to get through coordinates far outside a 40
        // x 30 surface. The first has clipping to the rectangle turned off, which leaves the
        // surface's edges as the only bound.
        Surface small(40, 30, kPaper);
        renderer_.DrawLine(small, rect, u"WWWWWWWW", kDtCenter | kDtSingleLine | kDtNoClip);
        renderer_.DrawLine(small, rect, u"WWWWWWWW", kDtRight | kDtVCenter | kDtSingleLine);
    }
}

TEST_F(TextRendererTest, ColourAndBackgroundModes) {
    constexpr Rgb kInk = MakeRgb(0, 0, 200);
    constexpr Rgb kPattern = MakeRgb(90, 200, 90);
    const ClipRect rect{10, 10, 170, 40};
    const int width = renderer_.Measure(u"Hello").width;

    Surface transparent(176, 50, kPattern);
    renderer_.DrawLine(transparent, rect, u"Hello", kDtSingleLine, {.colour = kInk});
    int solid = 0;
    // Edge pixels may be a blend of ink and background, so only exact matches are counted.
    for (Rgb p : transparent.Pixels()) solid += p == kInk;
    EXPECT_GT(solid, 5) << "fully covered pixels take the text colour exactly";
    EXPECT_EQ(transparent.Pixel(10, 10), kPattern) << "background left alone";

    Surface opaque(176, 50, kPattern);
    renderer_.DrawLine(opaque, rect, u"Hello", kDtSingleLine,
                       {.colour = kInk, .opaque = true, .background = kWhite});
    EXPECT_EQ(opaque.Pixel(10, 10), kWhite) << "line box filled";
    // The last pixel inside the line box; the checks after it step one pixel past its right,
    // bottom and left sides.
    EXPECT_EQ(opaque.Pixel(10 + width - 1, 10 + renderer_.LineHeight() - 1), kWhite);
    EXPECT_EQ(opaque.Pixel(10 + width, 10), kPattern) << "only the line box";
    EXPECT_EQ(opaque.Pixel(10, 10 + renderer_.LineHeight()), kPattern);
    EXPECT_EQ(opaque.Pixel(9, 10), kPattern);
    // With the pattern taken as paper, the white fill counts as ink too, so the box found is the
    // whole filled area.
    const ClipRect ink = InkBox(opaque, kPattern);
    EXPECT_EQ(ink, (ClipRect{10, 10, 10 + width, 10 + renderer_.LineHeight()}));
}

TEST_F(TextRendererTest, EmptyTextDrawsNothing) {
    const ClipRect ink = Draw({0, 0, 176, 30}, u"", kDtCenter | kDtSingleLine);
    EXPECT_TRUE(ink.IsEmpty());
    // Empty text still takes up a line, so a caller stacking lines moves on by the usual height.
    EXPECT_EQ(last_, renderer_.LineHeight());
}

TEST_F(TextRendererTest, SizeIsAParameter) {
    TextRenderer big(QUORVEL_DEVICE_FONT, 24);
    ASSERT_TRUE(big.IsReady());
    // Twice the size need not give exactly twice the pixels once metrics are rounded, so half as
    // much again is enough.
    EXPECT_GT(big.LineHeight(), renderer_.LineHeight() * 3 / 2);
    EXPECT_GT(big.Measure(u"Quorvel").width, renderer_.Measure(u"Quorvel").width * 3 / 2);
}

TEST(TextRendererFailureTest, MissingFontOrBadSizeLeavesItNotReady) {
    // A missing file, a size of zero and a size too large. The object is still built each time,
    // and its calls must stay harmless: nothing measured, 0 returned, the surface untouched.
    const std::pair<std::filesystem::path, int> setups[] = {
        {"no-such-font.ttf", 12}, {QUORVEL_DEVICE_FONT, 0}, {QUORVEL_DEVICE_FONT, 1000}};
    for (const auto& [font, size] : setups) {
        const TextRenderer r(font, size);
        EXPECT_FALSE(r.IsReady()) << font << " at " << size;
        EXPECT_FALSE(r.Error().empty());
        EXPECT_EQ(r.Measure(u"abc"), TextExtent{});
        Surface s(20, 20, kPaper);
        EXPECT_EQ(r.DrawLine(s, {0, 0, 20, 20}, u"abc", 0), 0);
        EXPECT_EQ(s, Surface(20, 20, kPaper));
    }
}

TEST(Utf16Test, DecodesSurrogatePairsAndReplacesLoneHalves) {
    struct Case {
        std::u16string in;
        std::u32string out;
    };
    const Case cases[] = {
        {u"Ab", U"Ab"},
        {u"\U0001F600", U"\U0001F600"},
        {std::u16string{u'x', char16_t(0xD800)}, U"x\uFFFD"},
        {std::u16string{char16_t(0xDC00), u'y'}, U"\uFFFDy"},
        {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, U"\uFFFD\U00010000"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf16(c.in), c.out);
}

TEST_F(TextRendererTest, ConcurrentDrawingMatchesSerialDrawing) {
    const std::u16string text = u"Quorvel is ENABLED! 0123456789";
    Surface expected(176, 30, kPaper);
    {
        // A renderer of its own makes the expected picture, so renderer_ has drawn nothing when
        // the threads start and they share its very first use.
        TextRenderer fresh(QUORVEL_DEVICE_FONT);
        fresh.DrawLine(expected, {0, 5, 176, 30}, text, kDtCenter | kDtSingleLine);
    }
    // Full size from the start: the threads hold references to the elements, which growing the
    // vector would break.
    std::vector<Surface> results(6, Surface(176, 30, kPaper));
    std::vector<std::thread> threads;
    for (Surface& s : results) {
        // s refers to a vector element, so capturing it by reference binds that element and each
        // thread draws on its own surface. Only renderer_ and the text are shared.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                s = Surface(176, 30, kPaper);
                renderer_.DrawLine(s, {0, 5, 176, 30}, text, kDtCenter | kDtSingleLine);
                (void)renderer_.Measure(text);
            }
        });
    }
    // The surfaces may be compared only after every thread has finished writing to them.
    for (auto& t : threads) t.join();
    for (const Surface& s : results) EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace sim
