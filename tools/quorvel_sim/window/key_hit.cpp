#include "tools/quorvel_sim/window/key_hit.h"

#include <algorithm>
#include <cmath>

namespace runner::window {

bool InRoundedRect(const FaceRect& rect, int radius, double x, double y) {
    if (x < rect.x || x >= rect.Right() || y < rect.y || y >= rect.Bottom()) return false;
    const double r = std::min({static_cast<double>(radius), rect.width / 2.0, rect.height / 2.0});
    // The nearest point of the rectangle shrunk by the radius; inside within that radius.
    const double cx = std::clamp(x, rect.x + r, rect.Right() - r);
    const double cy = std::clamp(y, rect.y + r, rect.Bottom() - r);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

namespace {

bool InDpadPart(const Dpad& dpad, KeyShape shape, double x, double y) {
    const double dx = x - dpad.centreX;
    const double dy = y - dpad.centreY;
    const double distance = dx * dx + dy * dy;
    if (distance > static_cast<double>(dpad.outerRadius) * dpad.outerRadius) return false;
    const bool centre = distance <= static_cast<double>(dpad.innerRadius) * dpad.innerRadius;
    if (shape == KeyShape::DpadCentre) return centre;
    if (centre) return false;
    // Split on the diagonals; a point on a diagonal goes to the vertical arrow.
    const bool vertical = std::abs(dy) >= std::abs(dx);
    switch (shape) {
        case KeyShape::DpadUp:
            return vertical && dy < 0;
        case KeyShape::DpadDown:
            return vertical && dy > 0;
        case KeyShape::DpadLeft:
            return !vertical && dx < 0;
        case KeyShape::DpadRight:
            return !vertical && dx > 0;
        default:
            return false;
    }
}

}  // namespace

bool KeyContains(const FaceLayout& face, const FaceKey& key, double x, double y) {
    if (key.shape == KeyShape::Rounded) return InRoundedRect(key.bounds, key.radius, x, y);
    return InDpadPart(face.dpad, key.shape, x, y);
}

const FaceKey* KeyAt(const FaceLayout& face, double x, double y) {
    for (const FaceKey& key : face.keys) {
        if (KeyContains(face, key, x, y)) return &key;
    }
    return nullptr;
}

const FaceKey* KeyAtPixel(const FaceLayout& face, int x, int y) {
    return KeyAt(face, x + 0.5, y + 0.5);
}

}  // namespace runner::window
