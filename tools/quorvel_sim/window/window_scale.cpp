#include "tools/quorvel_sim/window/window_scale.h"

#include "tools/quorvel_sim/window/face_layout.h"

namespace runner::window {

int ScaleThatFits(int screenWidth, int screenHeight, int usableWidth, int usableHeight) {
    const FaceLayout large = LayoutFace(screenWidth, screenHeight, 2);
    return large.width <= usableWidth && large.height <= usableHeight ? 2 : 1;
}

}  // namespace runner::window
