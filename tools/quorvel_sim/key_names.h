// The keypad's key names in runner scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

// The virtual key of a key name (0-9, STAR, POUND, UP, ..., HOME, BACK), or nullopt.
std::optional<std::uint8_t> KeyByName(std::string_view name);

// Every key name, for a message: "0-9, STAR, POUND, ...".
std::string KeyNameList();

}  // namespace runner
