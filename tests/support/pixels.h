// Pixel checks for surfaces the device drew.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "sim/gdi/surface.h"

namespace quorvel_test {

using sim::ClipRect;
using sim::Rgb;
using sim::Surface;

// Columns [begin, end) of one row, from the first to the last pixel that differs from the
// background; empty (0, 0) when none does.
struct Span {
    int begin = 0;
    int end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};
std::ostream& operator<<(std::ostream& out, const Span& span);
Span SpanOfRow(const Surface& surface, int row, Rgb background);

// Every pixel of `surface` is the picture's where the picture lands with its top-left corner
// at (x, y), and `background` everywhere else.
::testing::AssertionResult PictureAt(const Surface& surface, const Surface& picture, int x, int y,
                                     Rgb background);

// The part of `surface` inside `rect` (pixels outside the surface read as 0).
Surface Crop(const Surface& surface, const ClipRect& rect);

// Every pixel of the rectangle is `colour`.
::testing::AssertionResult AllOf(const Surface& surface, const ClipRect& rect, Rgb colour);

}  // namespace quorvel_test
