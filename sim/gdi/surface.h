// A plain RGB pixel buffer and the copy between two of them: the drawing
// building blocks underneath the device's bitmaps and drawing contexts.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sim/gdi/pixel_memory.h"

namespace sim {

// One pixel, 0x00RRGGBB. (The platform's COLORREF is 0x00BBGGRR; the device
// core converts at its boundary.)
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (Rgb{r} << 16) | (Rgb{g} << 8) | Rgb{b};
}
constexpr std::uint8_t RedOf(Rgb c) {
    return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t GreenOf(Rgb c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t BlueOf(Rgb c) {
    return static_cast<std::uint8_t>(c);
}

constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;

// Half-open rectangle [left, right) x [top, bottom), like the platform's RECT.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // A rectangle that clips nothing.
    static constexpr ClipRect Unbounded() {
        return {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// The overlap of two rectangles; empty (IsEmpty) when they do not meet.
ClipRect Intersect(const ClipRect& a, const ClipRect& b);

class Surface {
  public:
    Surface() = default;
    // Negative sizes count as 0.
    Surface(int width, int height, Rgb fill = kWhite);

    int Width() const { return width_; }
    int Height() const { return height_; }
    ClipRect Bounds() const { return {0, 0, width_, height_}; }
    bool Contains(int x, int y) const { return Bounds().Contains(x, y); }

    // Outside the surface: reads give 0, writes are ignored.
    Rgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, Rgb colour);
    // Fills the part of rect that lies on the surface.
    void Fill(const ClipRect& rect, Rgb colour);

    // Row y (0 <= y < Height()), Width() pixels.
    std::span<Rgb> Row(int y);
    std::span<const Rgb> Row(int y) const;
    std::span<const Rgb> Pixels() const { return pixels_; }

    friend bool operator==(const Surface&, const Surface&) = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb, PixelAllocator<Rgb>> pixels_;
};

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst, but only the
// pixels that exist in both surfaces and fall inside clip (dst coordinates);
// every other pixel of dst stays as it was. src may be dst itself, overlapping
// blocks included.
void Blit(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
          const ClipRect& clip = ClipRect::Unbounded());

// A raster operation's truth table: bit (P * 4 + S * 2 + D) of `code` is the result for
// pattern bit P, source bit S and destination bit D (the platform's ROP3 code, bits 16 to 23
// of a BitBlt operation).
struct RasterOperation {
    std::uint8_t code = 0xCC;  // SRCCOPY

    bool UsesSource() const { return ((code >> 2) ^ code) & 0x33; }
    bool UsesPattern() const { return ((code >> 4) ^ code) & 0x0F; }
    // Each bit of the pixel by the table.
    Rgb Apply(Rgb pattern, Rgb source, Rgb destination) const;
};

// Combines the w x h block at (dx, dy) of dst with `pattern` and, when `src` is given, the
// block at (sx, sy) of src, as `operation` says; only where dst has pixels (and src, when
// given) and inside clip. src may be dst itself.
void RasterBlit(Surface& dst, int dx, int dy, int w, int h, const Surface* src, int sx, int sy,
                RasterOperation operation, Rgb pattern,
                const ClipRect& clip = ClipRect::Unbounded());

}  // namespace sim
