#include "tools/quorvel_sim/window/face_shapes.h"

namespace runner::window {

sim::Rgb Blend(sim::Rgb under, sim::Rgb over, int share) {
    auto mix = [share](int a, int b) {
        return static_cast<std::uint8_t>((a * (16 - share) + b * share + 8) / 16);
    };
    return sim::MakeRgb(mix(sim::RedOf(under), sim::RedOf(over)),
                        mix(sim::GreenOf(under), sim::GreenOf(over)),
                        mix(sim::BlueOf(under), sim::BlueOf(over)));
}

}  // namespace runner::window
