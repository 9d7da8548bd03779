// quorvel-sim built without its window (QUORVEL_WINDOW=OFF, no SDL2): --window is refused
// with the reason, and everything else runs as ever.
#include "tools/quorvel_sim/window/device_window.h"

namespace runner::window {

DeviceWindow::~DeviceWindow() = default;

bool DeviceWindow::Connect(std::string* error) {
    *error = "this quorvel-sim was built without its window (QUORVEL_WINDOW=OFF)";
    return false;
}

bool DeviceWindow::Run(sim::Driver&, std::uint32_t, int, SessionRecording*, std::string* error) {
    *error = "this quorvel-sim was built without its window (QUORVEL_WINDOW=OFF)";
    return false;
}

}  // namespace runner::window
