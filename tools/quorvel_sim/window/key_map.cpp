#include "tools/quorvel_sim/window/key_map.h"

#include <array>
#include <utility>

#include "sim/text/keypad_names.h"

namespace runner::window {

std::optional<std::uint8_t> PhoneKeyOf(SDL_Keycode key) {
    namespace keypad = sim::keypad;
    if (key >= SDLK_0 && key <= SDLK_9) return keypad::Digit(key - SDLK_0);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return keypad::Digit(1 + (key - SDLK_KP_1));
    static constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 20> kKeys = {{
        {SDLK_KP_0, keypad::Digit(0)},
        {SDLK_UP, keypad::kUp},
        {SDLK_DOWN, keypad::kDown},
        {SDLK_LEFT, keypad::kLeft},
        {SDLK_RIGHT, keypad::kRight},
        {SDLK_RETURN, keypad::kAction},
        {SDLK_KP_ENTER, keypad::kAction},
        {SDLK_F1, keypad::kSoft1},
        {SDLK_F2, keypad::kSoft2},
        // '+' shares its key with '=' on most layouts.
        {SDLK_PLUS, keypad::kVolumeUp},
        {SDLK_EQUALS, keypad::kVolumeUp},
        {SDLK_KP_PLUS, keypad::kVolumeUp},
        {SDLK_MINUS, keypad::kVolumeDown},
        {SDLK_KP_MINUS, keypad::kVolumeDown},
        {SDLK_KP_MULTIPLY, keypad::kStar},
        {SDLK_ASTERISK, keypad::kStar},
        {SDLK_HASH, keypad::kPound},
        {SDLK_HOME, keypad::kHome},
        {SDLK_ESCAPE, keypad::kBack},
        {SDLK_BACKSPACE, keypad::kBack},
    }};
    for (const auto& [sdlKey, vk] : kKeys) {
        if (sdlKey == key) return vk;
    }
    return std::nullopt;
}

}  // namespace runner::window
