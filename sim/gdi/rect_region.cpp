#include "sim/gdi/rect_region.h"

#include <algorithm>

namespace sim {

namespace {

// What is left of `from` outside `hole`: up to four pieces, the bands above and below
// the hole across the whole width, and the parts left and right of it between them.
void AppendOutside(const ClipRect& from, const ClipRect& hole, std::vector<ClipRect>& out) {
    const ClipRect overlap = Intersect(from, hole);
    if (overlap.IsEmpty()) {
        out.push_back(from);
        return;
    }
    const ClipRect pieces[] = {
        {from.left, from.top, from.right, overlap.top},
        {from.left, overlap.bottom, from.right, from.bottom},
        {from.left, overlap.top, overlap.left, overlap.bottom},
        {overlap.right, overlap.top, from.right, overlap.bottom},
    };
    for (const ClipRect& piece : pieces) {
        if (!piece.IsEmpty()) out.push_back(piece);
    }
}

}  // namespace

ClipRect RectRegion::Bounds() const {
    if (rects_.empty()) return {};
    ClipRect bounds = rects_.front();
    for (const ClipRect& rect : rects_) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

bool RectRegion::Contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const ClipRect& rect) { return rect.Contains(x, y); });
}

void RectRegion::Add(const ClipRect& rect) {
    if (rect.IsEmpty()) return;
    // Only the part not yet held goes in, so the rectangles stay disjoint.
    std::vector<ClipRect> fresh{rect};
    for (const ClipRect& held : rects_) {
        std::vector<ClipRect> left;
        for (const ClipRect& piece : fresh) AppendOutside(piece, held, left);
        fresh = std::move(left);
        if (fresh.empty()) return;
    }
    rects_.insert(rects_.end(), fresh.begin(), fresh.end());
}

void RectRegion::Subtract(const ClipRect& rect) {
    if (rect.IsEmpty()) return;
    std::vector<ClipRect> left;
    for (const ClipRect& held : rects_) AppendOutside(held, rect, left);
    rects_ = std::move(left);
}

void RectRegion::IntersectWith(const ClipRect& rect) {
    std::vector<ClipRect> inside;
    for (const ClipRect& held : rects_) {
        const ClipRect overlap = Intersect(held, rect);
        if (!overlap.IsEmpty()) inside.push_back(overlap);
    }
    rects_ = std::move(inside);
}

void RectRegion::IntersectWith(const RectRegion& other) {
    // Pieces of two disjoint sets are disjoint too.
    std::vector<ClipRect> inside;
    for (const ClipRect& held : rects_) {
        for (const ClipRect& rect : other.rects_) {
            const ClipRect overlap = Intersect(held, rect);
            if (!overlap.IsEmpty()) inside.push_back(overlap);
        }
    }
    rects_ = std::move(inside);
}

RectRegion RectRegion::Offset(int dx, int dy) const {
    RectRegion moved;
    for (const ClipRect& rect : rects_) {
        moved.rects_.push_back({rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy});
    }
    return moved;
}

}  // namespace sim
