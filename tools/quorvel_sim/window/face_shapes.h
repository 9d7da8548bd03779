// Filling shapes with smooth edges: a pixel takes the colour in the share of its area that
// the shape's own inside-test covers (4 x 4 samples where the pixel's corners disagree).
#pragma once

#include <algorithm>

#include "sim/gdi/surface.h"
#include "tools/quorvel_sim/window/face_layout.h"

namespace runner::window {

// `over` laid on `under` with coverage share/16.
sim::Rgb Blend(sim::Rgb under, sim::Rgb over, int share);

// Fills, within `box`, the points for which inside(x, y) holds (x, y in window pixels).
template <typename Inside>
void FillShape(sim::Surface& surface, const FaceRect& box, sim::Rgb colour, Inside inside) {
    const int left = std::max(box.x, 0);
    const int top = std::max(box.y, 0);
    const int right = std::min(box.Right(), surface.Width());
    const int bottom = std::min(box.Bottom(), surface.Height());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const bool a = inside(x, y);
            const bool b = inside(x + 1.0, y);
            const bool c = inside(x, y + 1.0);
            const bool d = inside(x + 1.0, y + 1.0);
            int share = 0;
            if (a && b && c && d) {
                share = 16;
            } else if (a || b || c || d || inside(x + 0.5, y + 0.5)) {
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        share += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
                    }
                }
            }
            if (share == 16) {
                surface.SetPixel(x, y, colour);
            } else if (share > 0) {
                surface.SetPixel(x, y, Blend(surface.Pixel(x, y), colour, share));
            }
        }
    }
}

}  // namespace runner::window
