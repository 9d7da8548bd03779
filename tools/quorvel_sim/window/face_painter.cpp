#include "tools/quorvel_sim/window/face_painter.h"

#include <algorithm>

#include "sim/gdi/device_font.h"
#include "tools/quorvel_sim/window/face_shapes.h"
#include "tools/quorvel_sim/window/key_hit.h"

namespace runner::window {

namespace {

constexpr sim::Rgb kBackground = 0xD3D7DD;
constexpr sim::Rgb kBodyEdge = 0x555B64;
constexpr sim::Rgb kBody = 0x2D3137;
constexpr sim::Rgb kBezel = 0x0B0C0E;
constexpr sim::Rgb kSpeaker = 0x15171A;
constexpr sim::Rgb kCaption = 0x8C939C;

struct KeyColours {
    sim::Rgb edge;
    sim::Rgb fill;
    sim::Rgb text;
    sim::Rgb letters;
};
constexpr KeyColours kLightKey{0x8E959E, 0xE6E9ED, 0x1C1F24, 0x5A616B};
constexpr KeyColours kDarkKey{0x1E2126, 0x535A65, 0xFFFFFF, 0xD0D4DA};
constexpr KeyColours kDpadRing{0x7D848D, 0xC3C8CF, 0x2A2E34, 0x2A2E34};
constexpr KeyColours kPressedLight{0x3F6FA8, 0x8DB6E6, 0x0E1A2A, 0x0E1A2A};
constexpr KeyColours kPressedDark{0x173A66, 0x2F6DBE, 0xFFFFFF, 0xFFFFFF};

constexpr double kEdge = 0.75;  // width of a key's outline, in device pixels

constexpr unsigned kCentred = sim::kDtCenter | sim::kDtVCenter | sim::kDtSingleLine;

sim::ClipRect ClipOf(const FaceRect& r) {
    return {r.x, r.y, r.Right(), r.Bottom()};
}

const KeyColours& ColoursOf(const FaceKey& key, bool pressed) {
    if (pressed) return key.dark ? kPressedDark : kPressedLight;
    if (key.dark) return kDarkKey;
    return key.shape == KeyShape::Rounded ? kLightKey : kDpadRing;
}

// Where a key's label is centred.
void LabelCentre(const FaceLayout& face, const FaceKey& key, int* x, int* y) {
    const Dpad& d = face.dpad;
    const int arm = (d.outerRadius + d.innerRadius) / 2;
    *x = d.centreX;
    *y = d.centreY;
    switch (key.shape) {
        case KeyShape::Rounded:
            *x = key.bounds.x + key.bounds.width / 2;
            *y = key.bounds.y + key.bounds.height / 2;
            break;
        case KeyShape::DpadUp:
            *y -= arm;
            break;
        case KeyShape::DpadDown:
            *y += arm;
            break;
        case KeyShape::DpadLeft:
            *x -= arm;
            break;
        case KeyShape::DpadRight:
            *x += arm;
            break;
        case KeyShape::DpadCentre:
            break;
    }
}

void PaintLabel(sim::Surface& surface, const FaceLayout& face, const FaceKey& key,
                const KeyColours& colours) {
    int cx = 0;
    int cy = 0;
    LabelCentre(face, key, &cx, &cy);
    const sim::TextRenderer& font = sim::DeviceFont(key.labelPixelSize);
    const int half = key.bounds.width;  // room enough on either side; the key clips nothing
    if (key.letters.empty()) {
        font.DrawLine(surface, {cx - half, cy - half, cx + half, cy + half}, key.label, kCentred,
                      {colours.text});
        return;
    }
    // A digit and its letters side by side on one baseline, centred as a pair.
    const sim::TextRenderer& small = sim::DeviceFont(face.letterPixelSize);
    const int gap = 5 * face.scale / 2;
    const int labelWidth = font.Measure(key.label).width;
    const int total = labelWidth + gap + small.Measure(key.letters).width;
    const int left = cx - total / 2;
    const int top = cy - font.LineHeight() / 2;
    const int baseline = top + font.Ascent();
    font.DrawLine(surface, {left, top, left + labelWidth, top + font.LineHeight()}, key.label, 0,
                  {colours.text});
    const int smallTop = baseline - small.Ascent();
    small.DrawLine(surface, {left + labelWidth + gap, smallTop, cx + half, smallTop + 100},
                   key.letters, 0, {colours.letters});
}

void PaintKey(sim::Surface& surface, const FaceLayout& face, const FaceKey& key, bool pressed) {
    const KeyColours& colours = ColoursOf(key, pressed);
    const double edge = kEdge * face.scale;
    auto inside = [&](double x, double y) { return KeyContains(face, key, x, y); };
    // The fill is the key's own area worn down by the outline's width on every side.
    auto fill = [&](double x, double y) {
        return inside(x, y) && inside(x - edge, y) && inside(x + edge, y) && inside(x, y - edge) &&
               inside(x, y + edge);
    };
    FillShape(surface, key.bounds, colours.edge, inside);
    FillShape(surface, key.bounds, colours.fill, fill);
    PaintLabel(surface, face, key, colours);
}

void PaintBody(sim::Surface& surface, const FaceLayout& face) {
    const FaceRect& body = face.body;
    FillShape(surface, body, kBodyEdge,
              [&](double x, double y) { return InRoundedRect(body, face.bodyRadius, x, y); });
    const int s = face.scale;
    const FaceRect inner{body.x + s, body.y + s, body.width - 2 * s, body.height - 2 * s};
    FillShape(surface, inner, kBody,
              [&](double x, double y) { return InRoundedRect(inner, face.bodyRadius - s, x, y); });
    const int bezelRadius = 5 * s / 2;
    FillShape(surface, face.bezel, kBezel,
              [&](double x, double y) { return InRoundedRect(face.bezel, bezelRadius, x, y); });
    FillShape(surface, face.speaker, kSpeaker, [&](double x, double y) {
        return InRoundedRect(face.speaker, face.speaker.height / 2, x, y);
    });
    // The d-pad's dark well, a little wider than the d-pad.
    const Dpad& d = face.dpad;
    const int well = d.outerRadius + 2 * s;
    FillShape(surface, {d.centreX - well, d.centreY - well, 2 * well, 2 * well}, kBezel,
              [&](double x, double y) {
                  const double dx = x - d.centreX;
                  const double dy = y - d.centreY;
                  return dx * dx + dy * dy <= static_cast<double>(well) * well;
              });
}

}  // namespace

sim::Surface PaintFace(const FaceLayout& face, const std::vector<std::uint8_t>& held,
                       const std::u16string& caption) {
    sim::Surface surface(face.width, face.height, kBackground);
    auto paintKeys = [&](bool side) {
        for (const FaceKey& key : face.keys) {
            if ((key.bounds.x < face.body.x) != side) continue;
            PaintKey(surface, face, key, std::find(held.begin(), held.end(), key.vk) != held.end());
        }
    };
    // The side keys first: the body's edge covers their inner end.
    paintKeys(true);
    PaintBody(surface, face);
    paintKeys(false);
    sim::DeviceFont(face.letterPixelSize)
        .DrawLine(surface, ClipOf(face.caption), caption, kCentred, {kCaption});
    return surface;
}

void PutScreen(sim::Surface& frame, const FaceLayout& face, const sim::Surface& screen) {
    const int scale = face.scale;
    const int width = std::min(screen.Width(), face.screen.width / scale);
    const int height = std::min(screen.Height(), face.screen.height / scale);
    for (int y = 0; y < height; ++y) {
        std::span<const sim::Rgb> source = screen.Row(y);
        for (int dy = 0; dy < scale; ++dy) {
            const int row = face.screen.y + y * scale + dy;
            if (row < 0 || row >= frame.Height()) continue;
            std::span<sim::Rgb> target = frame.Row(row);
            for (int x = 0; x < width; ++x) {
                for (int dx = 0; dx < scale; ++dx) {
                    const int column = face.screen.x + x * scale + dx;
                    if (column >= 0 && column < frame.Width()) target[column] = source[x];
                }
            }
        }
    }
}

}  // namespace runner::window
