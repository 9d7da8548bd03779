// The character a key types, as TranslateMessage makes it.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// The character of virtual key `vk` with no modifier held, as the US keyboard layout gives it
// (the layout Wine uses under Xvfb, which these come from): letters in lower case, digits,
// space, Enter 13, Escape 27, Back 8, Tab 9, the punctuation keys and the keypad's operators.
// None for a key that types nothing: the function keys (the phone's soft keys, star, pound,
// volume and talk among them), arrows, page keys, home and the rest.
std::optional<char16_t> KeyCharacter(std::uint32_t vk);

}  // namespace sim
