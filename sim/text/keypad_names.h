// The keypad's keys by name, as scripts name them and transcripts show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// The virtual key of a key name (0-9, STAR, POUND, UP, ..., HOME, BACK), or nullopt.
std::optional<std::uint8_t> KeypadKeyByName(std::string_view name);
// The name of a keypad key, or nullopt for a key that is not on the keypad.
std::optional<std::string_view> KeypadKeyName(std::uint32_t vk);

}  // namespace sim
