#include "tools/quorvel_sim/window/key_map.h"

#include <array>
#include <utility>

namespace runner::window {

std::optional<std::uint8_t> PhoneKeyOf(SDL_Keycode key) {
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint8_t>('0' + (key - SDLK_0));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<std::uint8_t>('1' + (key - SDLK_KP_1));
    }
    static constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 18> kKeys = {{
        {SDLK_KP_0, '0'},
        {SDLK_UP, 0x26},
        {SDLK_DOWN, 0x28},
        {SDLK_LEFT, 0x25},
        {SDLK_RIGHT, 0x27},
        {SDLK_RETURN, 0x0D},
        {SDLK_KP_ENTER, 0x0D},
        {SDLK_F1, 0x70},
        {SDLK_F2, 0x71},
        // '+' shares its key with '=' on most layouts.
        {SDLK_PLUS, 0x75},
        {SDLK_EQUALS, 0x75},
        {SDLK_KP_PLUS, 0x75},
        {SDLK_MINUS, 0x76},
        {SDLK_KP_MINUS, 0x76},
        {SDLK_KP_MULTIPLY, 0x77},
        {SDLK_HOME, 0x5B},
        {SDLK_ESCAPE, 0x1B},
        {SDLK_BACKSPACE, 0x1B},
    }};
    for (const auto& [sdlKey, vk] : kKeys) {
        if (sdlKey == key) return vk;
    }
    if (key == SDLK_ASTERISK) return 0x77;
    if (key == SDLK_HASH) return 0x78;
    return std::nullopt;
}

}  // namespace runner::window
