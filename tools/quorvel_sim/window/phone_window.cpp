#include "tools/quorvel_sim/window/phone_window.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/quorvel_sim/window/display_words.h"
#include "tools/quorvel_sim/window/window_loop.h"
#include "tools/quorvel_sim/window/window_scale.h"

namespace runner::window {

PhoneWindow::~PhoneWindow() {
    if (connected_) SDL_Quit();
}

// Whether a local X server's socket is there for `display` (":N" or ":N.S"); a display named
// otherwise (another host) may be there too.
static bool ServerSocketExists(const char* display) {
    if (display == nullptr || display[0] == 0) return false;
    if (display[0] != ':') return true;
    std::string number(display + 1);
    number = number.substr(0, number.find('.'));
    return ::access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}

bool PhoneWindow::Connect(std::string* error) {
    const Environment environment = [](const char* name) { return SDL_getenv(name); };
    const char* given = SDL_getenv("SDL_VIDEODRIVER");
    const std::string asked = given != nullptr ? given : "";
    const char* display = SDL_getenv("DISPLAY");
    const bool ofTheDisplays = asked.empty() || asked == "x11" || asked == "wayland";
    // An X server that is there but too busy to finish a new connection (seen on a loaded
    // machine, on a server that answered every other client) makes SDL go on to a driver
    // that shows nothing. With a display named, such a driver is a reason to try again.
    constexpr int kTries = 5;
    for (int tried = 1;; ++tried) {
        // SDL_Quit clears the hints: each try gives them again.
        // A phone on the desk should not keep the screen saver away.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The window catches SIGINT and SIGTERM itself, only while it is open.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Wayland's library would say in words of its own that it cannot be reached; only a
        // person who asks for it hears them.
        if (asked.empty() && !WaylandCanBeTried(environment)) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            SDL_Quit();
            // The same busy server, where SDL is held to X and has no driver to go on to; a
            // display with no server's socket at all is refused at once.
            if (ofTheDisplays && tried < kTries && ServerSocketExists(display)) {
                std::fprintf(stderr, "quorvel-sim: display %s did not answer; trying again\n",
                             display);
                SDL_Delay(200u << tried);
                continue;
            }
            *error =
                "cannot open a window: " +
                (ofTheDisplays ? "no display to open it on (" + DisplaysTried(environment) + ")"
                               : std::string(SDL_GetError()));
            return false;
        }
        connected_ = true;
        // Without a display SDL falls back to a driver that shows nothing: the run would go
        // on behind a window no one can see. Only a person who asks for such a driver gets it.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver != "offscreen" && driver != "dummy") || driver == asked) return true;
        if (display == nullptr || *display == 0 || tried == kTries) {
            *error = "cannot open a window: no display to open it on (" +
                     DisplaysTried(environment) + "; SDL found only its '" + driver +
                     "' driver, which shows nothing" +
                     (tried > 1 ? ", " + std::to_string(tried) + " times" : std::string()) + ")";
            return false;
        }
        SDL_Quit();
        connected_ = false;
        std::fprintf(stderr, "quorvel-sim: display %s did not answer; trying again\n", display);
        SDL_Delay(200u << tried);
    }
}

bool PhoneWindow::Run(sim::Driver& device, std::uint32_t program, int scale,
                      SessionRecording* recording, std::string* error) {
    if (!connected_) {
        *error = "cannot open a window: not connected to a display";
        return false;
    }
    if (scale == 0) {
        // The display the window opens on, centred; one whose area cannot be told gets the
        // size that fits any.
        SDL_Rect usable{0, 0, 0, 0};
        scale =
            SDL_GetDisplayUsableBounds(0, &usable) == 0
                ? ScaleThatFits(device.Profile().width, device.Profile().height, usable.w, usable.h)
                : 1;
    }
    WindowLoop loop(device, program, scale, recording);
    return loop.Run(error);
}

}  // namespace runner::window
