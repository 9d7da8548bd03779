// The computer keyboard's keys for the phone's: digits, arrows, Enter for the action key,
// F1 and F2 for the soft keys, + and - for volume, Home, and Escape (or Backspace) for back.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>

namespace runner::window {

// The phone's virtual key for an SDL key, or nullopt for a key the phone lacks.
std::optional<std::uint8_t> PhoneKeyOf(SDL_Keycode key);

}  // namespace runner::window
