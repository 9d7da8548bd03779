#include "sim/gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// Coordinates are computed in 64 bits so that a block near INT_MAX cannot
// overflow before it is clipped.
using Wide = std::int64_t;

}  // namespace

ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
    ClipRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

Surface::Surface(int width, int height, Rgb fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

Rgb Surface::Pixel(int x, int y) const {
    if (!Contains(x, y)) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Surface::SetPixel(int x, int y, Rgb colour) {
    if (!Contains(x, y)) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

void Surface::Fill(const ClipRect& rect, Rgb colour) {
    const ClipRect r = Intersect(rect, Bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        auto row = Row(y);
        std::fill(row.begin() + r.left, row.begin() + r.right, colour);
    }
}

std::span<Rgb> Surface::Row(int y) {
    return {pixels_.data() + static_cast<std::size_t>(y) * width_,
            static_cast<std::size_t>(width_)};
}

std::span<const Rgb> Surface::Row(int y) const {
    return {pixels_.data() + static_cast<std::size_t>(y) * width_,
            static_cast<std::size_t>(width_)};
}

void Blit(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
          const ClipRect& clip) {
    if (w <= 0 || h <= 0) return;
    // Destination block, clipped to the destination, the clip rectangle and
    // the image of the source's bounds.
    Wide left = std::max<Wide>({dx, 0, clip.left, Wide{dx} - sx});
    Wide top = std::max<Wide>({dy, 0, clip.top, Wide{dy} - sy});
    Wide right =
        std::min<Wide>({Wide{dx} + w, dst.Width(), clip.right, Wide{dx} - sx + src.Width()});
    Wide bottom =
        std::min<Wide>({Wide{dy} + h, dst.Height(), clip.bottom, Wide{dy} - sy + src.Height()});
    if (right <= left || bottom <= top) return;

    const int width = static_cast<int>(right - left);
    const int srcLeft = static_cast<int>(left - dx + sx);
    const int srcTop = static_cast<int>(top - dy + sy);
    const int rows = static_cast<int>(bottom - top);
    const int dstTop = static_cast<int>(top);
    const int dstLeft = static_cast<int>(left);

    // Within one surface, copy rows bottom-up when moving down, so a row is
    // read before it is overwritten; memmove handles overlap within a row.
    const bool backwards = &dst == &src && dstTop > srcTop;
    for (int i = 0; i < rows; ++i) {
        const int r = backwards ? rows - 1 - i : i;
        const Rgb* from = src.Row(srcTop + r).data() + srcLeft;
        Rgb* to = dst.Row(dstTop + r).data() + dstLeft;
        std::memmove(to, from, static_cast<std::size_t>(width) * sizeof(Rgb));
    }
}

Rgb RasterOperation::Apply(Rgb pattern, Rgb source, Rgb destination) const {
    Rgb result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (((code >> index) & 1) == 0) continue;
        const Rgb p = (index & 4) != 0 ? pattern : ~pattern;
        const Rgb s = (index & 2) != 0 ? source : ~source;
        const Rgb d = (index & 1) != 0 ? destination : ~destination;
        result |= p & s & d;
    }
    return result & 0xFFFFFF;
}

void RasterBlit(Surface& dst, int dx, int dy, int w, int h, const Surface* src, int sx, int sy,
                RasterOperation operation, Rgb pattern, const ClipRect& clip) {
    if (w <= 0 || h <= 0) return;
    ClipRect block = Intersect(
        clip, Intersect(dst.Bounds(),
                        {dx, dy, static_cast<int>(std::min<Wide>(Wide{dx} + w, dst.Width())),
                         static_cast<int>(std::min<Wide>(Wide{dy} + h, dst.Height()))}));
    // The source read as it was before any pixel changes, when it is the destination too.
    const Surface copy = src == &dst ? *src : Surface();
    const Surface* from = src == &dst ? &copy : src;
    for (int y = block.top; y < block.bottom; ++y) {
        for (int x = block.left; x < block.right; ++x) {
            Rgb source = 0;
            if (from != nullptr) {
                const Wide fx = Wide{x} - dx + sx;
                const Wide fy = Wide{y} - dy + sy;
                if (fx < 0 || fy < 0 || fx >= from->Width() || fy >= from->Height()) continue;
                source = from->Pixel(static_cast<int>(fx), static_cast<int>(fy));
            }
            dst.SetPixel(x, y, operation.Apply(pattern, source, dst.Pixel(x, y)));
        }
    }
}

}  // namespace sim
