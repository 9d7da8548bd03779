// The words of a run that found no display: what it tried, and whether Wayland could be tried.
#include "tools/quorvel_sim/window/display_words.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace runner::window {
namespace {

struct Case {
    std::map<std::string, std::string> set;
    bool waylandTried;
    std::string words;
};

TEST(DisplayWordsTest, NamesWhatWasTried) {
    const Case cases[] = {
        {{}, false, "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        {{{"DISPLAY", ":7"}},
         false,
         "no X server answers at DISPLAY ':7'; WAYLAND_DISPLAY is not set"},
        // Empty is as good as not set.
        {{{"DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}},
         false,
         "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        // The default socket in a runtime folder may answer with no WAYLAND_DISPLAY.
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         true,
         "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
        {{{"XDG_RUNTIME_DIR", "relative"}, {"WAYLAND_DISPLAY", "wayland-1"}},
         false,
         "DISPLAY is not set; WAYLAND_DISPLAY 'wayland-1' cannot be reached without "
         "XDG_RUNTIME_DIR"},
        {{{"WAYLAND_DISPLAY", "/sockets/wayland-0"}, {"DISPLAY", ":0"}},
         true,
         "no X server answers at DISPLAY ':0'; no Wayland server answers at WAYLAND_DISPLAY "
         "'/sockets/wayland-0'"},
    };
    for (const Case& c : cases) {
        const Environment environment = [&](const char* name) -> const char* {
            auto it = c.set.find(name);
            return it == c.set.end() ? nullptr : it->second.c_str();
        };
        SCOPED_TRACE(c.words);
        EXPECT_EQ(WaylandCanBeTried(environment), c.waylandTried);
        EXPECT_EQ(DisplaysTried(environment), c.words);
    }
}

}  // namespace
}  // namespace runner::window
