/*
 * Compares and copies drawn surfaces pixel by pixel for tests. The two checks walk a surface or
 * rectangle row by row and stop at the first wrong pixel, whose place and two colours, as hex, go
 * into the gtest failure. The other functions return a value, a span or a copied part, for the
 * test to compare itself. No state is kept between calls.
 */
#include "support/pixels.h"

#include <cstdio>
#include <string>

using namespace sim;

namespace quorvel_test {

namespace {

std::string Hex(Rgb colour) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%06X", colour);
    return buffer;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Span& span) {
    return out << "[" << span.begin << ", " << span.end << ")";
}

// The first differing pixel fixes begin and each later one moves end on, so background gaps in
// between count as part of the span. Differing pixels at 3 and 7 give [3, 8).
Span SpanOfRow(const Surface& surface, int row, Rgb background) {
    Span span;
    bool found = false;
    for (int x = 0; x < surface.Width(); ++x) {
        if (surface.Pixel(x, row) == background) continue;
        if (!found) span.begin = x;
        found = true;
        span.end = x + 1;
    }
    return span;
}

::testing::AssertionResult PictureAt(const Surface& surface, const Surface& picture, int x, int y,
                                     Rgb background) {
    // With no width the loops below would compare nothing and report success.
    if (surface.Width() == 0) return ::testing::AssertionFailure() << "empty surface";
    for (int py = 0; py < surface.Height(); ++py) {
        for (int px = 0; px < surface.Width(); ++px) {
            // Picture coordinates are the surface's less the corner: with x = 10, column 12 is
            // picture column 2. Parts of the picture that fall outside the surface are not
            // compared.
            const bool inside = picture.Contains(px - x, py - y);
            const Rgb expected = inside ? picture.Pixel(px - x, py - y) : background;
            if (surface.Pixel(px, py) != expected) {
                return ::testing::AssertionFailure()
                       << "pixel (" << px << ", " << py << ") is " << Hex(surface.Pixel(px, py))
                       << ", expected " << Hex(expected)
                       << (inside ? " from the picture" : " (background)");
            }
        }
    }
    return ::testing::AssertionSuccess();
}

Surface Crop(const Surface& surface, const ClipRect& rect) {
    // Right and bottom are exclusive, so left 2 and right 5 make three columns.
    Surface part(rect.right - rect.left, rect.bottom - rect.top, 0);
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            part.SetPixel(x, y, surface.Pixel(rect.left + x, rect.top + y));
        }
    }
    return part;
}

::testing::AssertionResult AllOf(const Surface& surface, const ClipRect& rect, Rgb colour) {
    // An empty rectangle has no pixel to fail and so passes.
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (surface.Pixel(x, y) != colour) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << Hex(surface.Pixel(x, y))
                       << ", expected " << Hex(colour);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace quorvel_test
