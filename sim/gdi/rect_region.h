// A set of pixels kept as disjoint rectangles: a window's update region, the clip of a
// paint DC.
#pragma once

#include <vector>

#include "sim/gdi/surface.h"

namespace sim {

class RectRegion {
  public:
    RectRegion() = default;
    explicit RectRegion(const ClipRect& rect) { Add(rect); }

    bool IsEmpty() const { return rects_.empty(); }
    // The smallest rectangle holding every pixel; {0, 0, 0, 0} when empty.
    ClipRect Bounds() const;
    bool Contains(int x, int y) const;
    // Disjoint and never empty.
    const std::vector<ClipRect>& Rects() const { return rects_; }

    void Add(const ClipRect& rect);
    void Subtract(const ClipRect& rect);
    void IntersectWith(const ClipRect& rect);
    void IntersectWith(const RectRegion& other);
    // The same pixels, moved by (dx, dy).
    RectRegion Offset(int dx, int dy) const;

  private:
    std::vector<ClipRect> rects_;
};

}  // namespace sim
