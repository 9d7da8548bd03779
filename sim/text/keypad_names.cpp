#include "sim/text/keypad_names.h"

#include <array>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 24> kKeys = {{
    {"0", '0'},        {"1", '1'},       {"2", '2'},      {"3", '3'},      {"4", '4'},
    {"5", '5'},        {"6", '6'},       {"7", '7'},      {"8", '8'},      {"9", '9'},
    {"STAR", 0x77},    {"POUND", 0x78},  {"UP", 0x26},    {"DOWN", 0x28},  {"LEFT", 0x25},
    {"RIGHT", 0x27},   {"ACTION", 0x0D}, {"SOFT1", 0x70}, {"SOFT2", 0x71}, {"VOLUP", 0x75},
    {"VOLDOWN", 0x76}, {"HOME", 0x5B},   {"BACK", 0x1B},  {"TALK", 0x72},
}};

}  // namespace

std::optional<std::uint8_t> KeypadKeyByName(std::string_view name) {
    for (const auto& [keyName, vk] : kKeys) {
        if (keyName == name) return vk;
    }
    return std::nullopt;
}

std::optional<std::string_view> KeypadKeyName(std::uint32_t vk) {
    for (const auto& [keyName, key] : kKeys) {
        if (key == vk) return keyName;
    }
    return std::nullopt;
}

}  // namespace sim
