#include "sim/text/keypad_names.h"

#include "platform.h"

namespace sim {

// The names the program knows its keys by.
static_assert(keypad::kSoft1 == VK_TSOFT1 && keypad::kSoft2 == VK_TSOFT2);
static_assert(keypad::kTalk == VK_TTALK && keypad::kHome == VK_THOME && keypad::kBack == VK_TBACK);
static_assert(keypad::kAction == VK_TACTION);
static_assert(keypad::kUp == VK_TUP && keypad::kDown == VK_TDOWN && keypad::kLeft == VK_TLEFT &&
              keypad::kRight == VK_TRIGHT);
static_assert(keypad::kVolumeUp == VK_TVOLUMEUP && keypad::kVolumeDown == VK_TVOLUMEDOWN);
static_assert(keypad::kStar == VK_TSTAR && keypad::kPound == VK_TPOUND);

std::optional<std::uint8_t> KeypadKeyByName(std::string_view name) {
    for (const auto& [keyName, vk] : kKeypadKeys) {
        if (keyName == name) return vk;
    }
    return std::nullopt;
}

std::optional<std::string_view> KeypadKeyName(std::uint32_t vk) {
    for (const auto& [keyName, key] : kKeypadKeys) {
        if (key == vk) return keyName;
    }
    return std::nullopt;
}

}  // namespace sim
