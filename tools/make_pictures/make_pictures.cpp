// Draws the program's four pictures and writes them as baseline JPEGs: the
// banner of the info screen and the three promotional pictures of the popup.
// Everything is computed from fixed numbers with fixed encoder settings, so
// every run gives the same bytes; a file that already holds them is left
// untouched, so the resources are not rebuilt for nothing.
//
// Usage: quorvel-make-pictures FONT.ttf OUTPUT_DIRECTORY

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/gdi/jpeg_encoder.h"
#include "sim/gdi/surface.h"
#include "sim/gdi/text_renderer.h"

namespace {

using sim::MakeRgb;
using sim::Rgb;
using sim::Surface;

// Pixel (x, y) covers the square from there to (x + 1, y + 1), so its centre lies at a half; y
// grows downwards.
struct Point {
    double x, y;
};

// A shape is "is this point inside"; painting samples it 4 x 4 times a pixel
// for smooth edges.
using Shape = std::function<bool(double, double)>;

// Captures by value, as the other shapes do, because the returned function outlives this call's
// parameters.
Shape Disc(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// Points in the hole are outside the shape, so Paint leaves what was drawn there before.
Shape Ring(double cx, double cy, double inner, double outer) {
    return [=](double x, double y) {
        const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

Shape RoundRect(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        if (x < left || x > right || y < top || y > bottom) return false;
        // The nearest point of the rectangle shrunk by the radius on each side; measuring from it
        // rounds the corners and leaves the straight edges alone. From 12 to 25 with radius 3, x =
        // 13 clamps to 15. The radius may be at most half the shorter side, since std::clamp needs
        // its bounds in order; the banner's bar, 3 high with radius 1.5, is exactly at that limit.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

// Even-odd rule, so any simple polygon works.
Shape Polygon(std::vector<Point> points) {
    return [points = std::move(points)](double x, double y) {
        bool inside = false;
        // j trails i by one corner and starts at the last, so the edge that closes the polygon is
        // tested too.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // Counts the edges crossed to the right of the point. Using > for both ends gives a
            // corner at exactly this height to one side only, so it is not counted twice where the
            // outline passes through it. It also skips level edges before the division, where b.y
            // - a.y would be 0.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside;
    };
}

// A triangle pointing from the centre (cx, cy) in direction (dx, dy), size s.
Shape Arrowhead(double cx, double cy, double dx, double dy, double s) {
    // Scaling to length 1 makes the size independent of how long (dx, dy) is, so diagonals can be
    // given as (1, 1). The direction must not be (0, 0).
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;  // forward
    const double px = -uy, py = ux;                   // sideways
    // Arrowhead(34.5, 23.5, 0, -1, 4) points up: its tip is at (34.5, 19.5) and its base runs from
    // x = 30.5 to 38.5 at y = 25.9.
    return Polygon({{cx + ux * s, cy + uy * s},
                    {cx - ux * s * 0.6 + px * s, cy - uy * s * 0.6 + py * s},
                    {cx - ux * s * 0.6 - px * s, cy - uy * s * 0.6 - py * s}});
}

// An arrow with a shaft, length l, centred on (cx, cy), pointing in (dx, dy).
Shape Arrow(double cx, double cy, double dx, double dy, double l, double head, double shaft) {
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double px = -uy, py = ux;
    // Turns a distance along the arrow and one across it into a picture position. It captures by
    // reference, which is fine as it is called only before the return; the polygon keeps the
    // computed points.
    auto at = [&](double forward, double side) {
        return Point{cx + ux * forward + px * side, cy + uy * forward + py * side};
    };
    // Where the head meets the shaft, measured from the centre. For l = 17 and head = 7 it is 1.5:
    // the shaft runs from -8.5 to 1.5 and the head on to 8.5.
    const double neck = l / 2 - head;
    return Polygon({at(l / 2, 0), at(neck, head * 0.8), at(neck, shaft / 2), at(-l / 2, shaft / 2),
                    at(-l / 2, -shaft / 2), at(neck, -shaft / 2), at(neck, -head * 0.8)});
}

// A chevron (open arrowhead) of stroke width w, pointing in (dx, dy).
Shape Chevron(double cx, double cy, double dx, double dy, double s, double w) {
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double px = -uy, py = ux;
    auto at = [&](double forward, double side) {
        return Point{cx + ux * forward + px * side, cy + uy * forward + py * side};
    };
    // The stroke width is taken along the direction, not across the arms. Chevron(150, 50, 1, 0,
    // 14, 5) has its outer tip at x = 157 and its inner one at 152, with arms reaching 14 above
    // and below the centre.
    return Polygon({at(s * 0.5, 0), at(-s * 0.5, s), at(-s * 0.5 - w, s - w), at(s * 0.5 - w, 0),
                    at(-s * 0.5 - w, -s + w), at(-s * 0.5, -s)});
}

// The difference is an int, so b may be smaller than a: 200 to 100 at 0.25 gives 175. With t from
// 0 to 1 the result stays within a byte.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

Rgb MixRgb(Rgb a, Rgb b, double t) {
    return MakeRgb(Mix(sim::RedOf(a), sim::RedOf(b), t), Mix(sim::GreenOf(a), sim::GreenOf(b), t),
                   Mix(sim::BlueOf(a), sim::BlueOf(b), t));
}

// Blends over what is already there, so the order of the calls decides what lies on top. Only
// pixels of the surface are visited, so a shape may reach past its edges.
void Paint(Surface& s, const Shape& shape, Rgb colour, double opacity = 1.0) {
    constexpr int kSamples = 4;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            int hits = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i)
                    hits += shape(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
            if (hits == 0) continue;
            // A pixel half covered, 8 of 16, at opacity 0.35 is mixed with 0.175 of the colour.
            const double alpha = opacity * hits / (kSamples * kSamples);
            s.SetPixel(x, y, MixRgb(s.Pixel(x, y), colour, alpha));
        }
    }
}

// Colour runs from `from` at one corner to `to` at the other along (dx, dy).
void Gradient(Surface& s, Rgb from, Rgb to, double dx, double dy) {
    // The largest value along can take, so the mix runs from 0 to exactly 1; on the 176 x 80
    // banner with (0.3, 1.0) it is 52.5 + 79 = 131.5. dx and dy must not both be 0.
    const double span = std::abs(dx) * (s.Width() - 1) + std::abs(dy) * (s.Height() - 1);
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            // A negative component counts from the opposite side, which moves the starting corner
            // and keeps the sum from going below 0.
            const double along = (dx >= 0 ? x : s.Width() - 1 - x) * std::abs(dx) +
                                 (dy >= 0 ? y : s.Height() - 1 - y) * std::abs(dy);
            // Replaces each pixel without reading it, so the gradient has to come before the
            // shapes.
            s.SetPixel(x, y, MixRgb(from, to, along / span));
        }
    }
}

// 110: the banner. Navy to teal, a keypad with the navigation arrows, the name.
Surface Banner(const std::filesystem::path& font) {
    Surface s(176, 80);
    Gradient(s, MakeRgb(0x0E, 0x21, 0x49), MakeRgb(0x1B, 0x6E, 0x86), 0.3, 1.0);
    const Rgb key = MakeRgb(0xE8, 0xEE, 0xF5);
    const Rgb mark = MakeRgb(0x1B, 0x3A, 0x63);
    const Rgb orange = MakeRgb(0xF2, 0x9A, 0x2E);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Keys are 13 wide with gaps of 3, so their centres are at x = 18.5, 34.5, 50.5 and y
            // = 23.5, 39.5, 55.5; the marks below use these numbers and must move with the keys.
            const double left = 12 + column * 16, top = 17 + row * 16;
            const bool centre = row == 1 && column == 1;
            Paint(s, RoundRect(left, top, left + 13, top + 13, 3), centre ? orange : key,
                  centre || row == 1 || column == 1 ? 1.0 : 0.55);
        }
    }
    Paint(s, Arrowhead(34.5, 23.5, 0, -1, 4), mark);
    Paint(s, Arrowhead(34.5, 55.5, 0, 1, 4), mark);
    Paint(s, Arrowhead(18.5, 39.5, -1, 0, 4), mark);
    Paint(s, Arrowhead(50.5, 39.5, 1, 0, 4), mark);
    Paint(s, Disc(34.5, 39.5, 2.5), sim::kWhite);

    const sim::TextRenderer name(font, 25);
    // Ends the program before main has written a single file, as it draws all the pictures first.
    if (!name.IsReady()) {
        std::cerr << "make_pictures: " << name.Error() << "\n";
        std::exit(1);
    }
    // The box starts to the right of the keypad, whose last key ends at x = 57.
    name.DrawLine(s, {62, 10, 172, 60}, u"Quorvel",
                  sim::kDtCenter | sim::kDtVCenter | sim::kDtSingleLine, {.colour = sim::kWhite});
    Paint(s, RoundRect(78, 60, 160, 63, 1.5), orange);
    return s;
}

// 111: the d-pad. Warm orange, a white pad with four arrows, side chevrons.
Surface PromoDirections() {
    Surface s(176, 100);
    Gradient(s, MakeRgb(0xFF, 0x7A, 0x1F), MakeRgb(0xFF, 0xD8, 0x5E), 1.0, 0.6);
    const Rgb brown = MakeRgb(0x6B, 0x2E, 0x0B);
    // The larger, fainter disc shows as a rim 5 pixels wide around the solid pad.
    Paint(s, Disc(88, 50, 42), sim::kWhite, 0.35);
    Paint(s, Disc(88, 50, 37), sim::kWhite);
    // Each arrowhead is centred 26 from the middle and its tip reaches 35, inside the pad's radius
    // of 37.
    Paint(s, Arrowhead(88, 24, 0, -1, 9), brown);
    Paint(s, Arrowhead(88, 76, 0, 1, 9), brown);
    Paint(s, Arrowhead(62, 50, -1, 0, 9), brown);
    Paint(s, Arrowhead(114, 50, 1, 0, 9), brown);
    Paint(s, Ring(88, 50, 7, 10), brown);
    Paint(s, Chevron(26, 50, -1, 0, 14, 5), sim::kWhite);
    Paint(s, Chevron(150, 50, 1, 0, 14, 5), sim::kWhite);
    return s;
}

// 112: paging. Green, a web page between page-up and page-down chevrons.
Surface PromoPaging() {
    Surface s(176, 100);
    Gradient(s, MakeRgb(0x12, 0x7A, 0x4C), MakeRgb(0xA8, 0xE0, 0x63), 0.0, 1.0);
    const Rgb ink = MakeRgb(0x9A, 0xA5, 0x9F);
    const Rgb link = MakeRgb(0x1E, 0x5B, 0xC6);
    // The page's own outline moved by 4 both ways and painted first, so only its right and lower
    // edges show.
    Paint(s, RoundRect(63, 14, 119, 92, 4), MakeRgb(0x0B, 0x3D, 0x26), 0.35);  // shadow
    Paint(s, RoundRect(59, 10, 115, 88, 4), sim::kWhite);
    Paint(s, RoundRect(59, 10, 115, 20, 4), MakeRgb(0x2E, 0x9E, 0x62));
    for (int line = 0; line < 7; ++line) {
        const double y = 26 + line * 8.5;
        const double end = (line % 3 == 2) ? 92 : 108;
        Paint(s, RoundRect(65, y, end, y + 3, 1.5), line == 3 ? link : ink);
    }
    // The pairs mirror each other about y = 50: 38 and 49 pointing up, 51 and 62 pointing down.
    for (int i = 0; i < 2; ++i) {
        Paint(s, Chevron(30, 38 + i * 11, 0, -1, 12, 4.5), sim::kWhite);
        Paint(s, Chevron(146, 51 + i * 11, 0, 1, 12, 4.5), sim::kWhite);
    }
    return s;
}

// 113: the diagonals. Purple to magenta, a keypad whose corner keys point
// outward.
Surface PromoDiagonals() {
    Surface s(176, 100);
    Gradient(s, MakeRgb(0x3E, 0x1A, 0x78), MakeRgb(0xC8, 0x35, 0x7A), 1.0, 1.0);
    const Rgb cyan = MakeRgb(0x4F, 0xE3, 0xF0);
    const Rgb deep = MakeRgb(0x2A, 0x0E, 0x52);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Three keys of 20 with gaps of 3 span 55 to 121 and 17 to 83, which centres the
            // keypad on (88, 50), where the ring goes.
            const double left = 55 + column * 23, top = 17 + row * 23;
            const bool corner = row != 1 && column != 1;
            const bool centre = row == 1 && column == 1;
            Paint(s, RoundRect(left, top, left + 20, top + 20, 4), corner ? cyan : sim::kWhite,
                  corner || centre ? 1.0 : 0.3);
            if (corner) {
                // A corner is never in the middle row or column, so testing for 0 is enough to
                // choose the sign.
                const double dx = column == 0 ? -1 : 1, dy = row == 0 ? -1 : 1;
                Paint(s, Arrow(left + 10, top + 10, dx, dy, 17, 7, 3.5), deep);
            }
        }
    }
    Paint(s, Ring(88, 50, 3.5, 6.5), deep);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks left or right and the next one top or bottom, so 0 to 3 visit the
        // four corners.
        const double dx = i % 2 ? 1 : -1, dy = i / 2 ? 1 : -1;
        Paint(s, Disc(88 + dx * 66, 50 + dy * 30, 4 - (i % 2)), cyan, 0.8);
        Paint(s, Disc(88 + dx * 76, 50 + dy * 14, 2.5), sim::kWhite, 0.7);
    }
    return s;
}

// True means that the file now holds the bytes, whether or not it had to be written.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    {
        // The inner block closes this stream before the same path is opened for writing.
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses make this a variable; without them it would declare a function.
        const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
        // Testing the stream keeps a file that could not be opened from passing as an empty one.
        if (in && old == bytes) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so a failure there is still seen by the test that follows.
    out.close();
    if (!out) {
        std::cerr << "make_pictures: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quorvel-make-pictures FONT.ttf OUTPUT_DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path font = argv[1];
    const std::filesystem::path out = argv[2];
    struct Picture {
        const char* file;
        Surface picture;
    };
    const Picture pictures[] = {
        {"banner.jpg", Banner(font)},       // resource 110
        {"promo1.jpg", PromoDirections()},  // resource 111
        {"promo2.jpg", PromoPaging()},      // resource 112
        {"promo3.jpg", PromoDiagonals()},   // resource 113
    };
    bool ok = true;
    // &= still makes the call after a failure, so one unwritable picture does not keep the others
    // from being written.
    for (const Picture& p : pictures)
        ok &= WriteIfChanged(out / p.file, sim::EncodeJpeg(p.picture));
    return ok ? 0 : 1;
}
