#include "tools/quorvel_sim/window/display_words.h"

#include "tools/quorvel_sim/shown_text.h"

namespace runner::window {

namespace {

const char* Set(const Environment& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr && value[0] != 0 ? value : nullptr;
}

}  // namespace

bool WaylandCanBeTried(const Environment& environment) {
    const char* display = Set(environment, "WAYLAND_DISPLAY");
    if (display != nullptr && display[0] == '/') return true;
    const char* runtime = Set(environment, "XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/';
}

std::string DisplaysTried(const Environment& environment) {
    std::string words;
    if (const char* x = Set(environment, "DISPLAY")) {
        words = "no X server answers at DISPLAY " + Shown(x);
    } else {
        words = "DISPLAY is not set";
    }
    const char* wayland = Set(environment, "WAYLAND_DISPLAY");
    if (wayland == nullptr) return words + "; WAYLAND_DISPLAY is not set";
    if (!WaylandCanBeTried(environment)) {
        return words + "; WAYLAND_DISPLAY " + Shown(wayland) +
               " cannot be reached without XDG_RUNTIME_DIR";
    }
    return words + "; no Wayland server answers at WAYLAND_DISPLAY " + Shown(wayland);
}

}  // namespace runner::window
