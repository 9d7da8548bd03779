// The keypad's keys by name, as scripts name them and transcripts show them: the one table
// that the runner's scripts, its messages, the window's key map and the transcript read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// The keypad's virtual keys, for code that has no platform header (the runner, the window):
// the platform's VK_TSOFT1 and the rest, which keypad_names.cpp holds them to.
namespace keypad {
inline constexpr std::uint8_t kSoft1 = 0x70;
inline constexpr std::uint8_t kSoft2 = 0x71;
inline constexpr std::uint8_t kTalk = 0x72;
inline constexpr std::uint8_t kHome = 0x5B;
inline constexpr std::uint8_t kBack = 0x1B;
inline constexpr std::uint8_t kAction = 0x0D;
inline constexpr std::uint8_t kUp = 0x26;
inline constexpr std::uint8_t kDown = 0x28;
inline constexpr std::uint8_t kLeft = 0x25;
inline constexpr std::uint8_t kRight = 0x27;
inline constexpr std::uint8_t kVolumeUp = 0x75;
inline constexpr std::uint8_t kVolumeDown = 0x76;
inline constexpr std::uint8_t kStar = 0x77;
inline constexpr std::uint8_t kPound = 0x78;
// The digit keys are their characters, '0' to '9'.
constexpr std::uint8_t Digit(int digit) {
    return static_cast<std::uint8_t>('0' + digit);
}
}  // namespace keypad

struct KeypadKey {
    std::string_view name;
    std::uint8_t vk;
};

// Every key of the keypad: the digits first, in order, then the rest as messages list them.
inline constexpr std::array<KeypadKey, 24> kKeypadKeys = {{
    {"0", keypad::Digit(0)},   {"1", keypad::Digit(1)},      {"2", keypad::Digit(2)},
    {"3", keypad::Digit(3)},   {"4", keypad::Digit(4)},      {"5", keypad::Digit(5)},
    {"6", keypad::Digit(6)},   {"7", keypad::Digit(7)},      {"8", keypad::Digit(8)},
    {"9", keypad::Digit(9)},   {"STAR", keypad::kStar},      {"POUND", keypad::kPound},
    {"UP", keypad::kUp},       {"DOWN", keypad::kDown},      {"LEFT", keypad::kLeft},
    {"RIGHT", keypad::kRight}, {"ACTION", keypad::kAction},  {"SOFT1", keypad::kSoft1},
    {"SOFT2", keypad::kSoft2}, {"VOLUP", keypad::kVolumeUp}, {"VOLDOWN", keypad::kVolumeDown},
    {"HOME", keypad::kHome},   {"BACK", keypad::kBack},      {"TALK", keypad::kTalk},
}};

// The virtual key of a key name (0-9, STAR, POUND, UP, ..., HOME, BACK), or nullopt.
std::optional<std::uint8_t> KeypadKeyByName(std::string_view name);
// The name of a keypad key, or nullopt for a key that is not on the keypad.
std::optional<std::string_view> KeypadKeyName(std::uint32_t vk);

}  // namespace sim
