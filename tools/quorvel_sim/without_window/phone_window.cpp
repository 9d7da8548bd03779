// quorvel-sim built without its window (QUORVEL_WINDOW=OFF, no SDL2): --window is refused
// with the reason, and everything else runs as ever.
#include "tools/quorvel_sim/window/phone_window.h"

namespace runner::window {

PhoneWindow::~PhoneWindow() = default;

bool PhoneWindow::Connect(std::string* error) {
    connected_ = false;  // never: there is no display to reach
    *error = "this quorvel-sim was built without its window (QUORVEL_WINDOW=OFF)";
    return false;
}

bool PhoneWindow::Run(sim::Driver&, std::uint32_t, int, SessionRecording*, std::string* error) {
    *error = "this quorvel-sim was built without its window (QUORVEL_WINDOW=OFF)";
    return false;
}

}  // namespace runner::window
