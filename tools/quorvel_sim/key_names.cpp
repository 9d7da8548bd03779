#include "tools/quorvel_sim/key_names.h"

#include <array>
#include <utility>

namespace runner {

std::optional<std::uint8_t> KeyByName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<std::uint8_t>(name[0]);
    }
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 14> kKeys = {{
        {"STAR", 0x77},
        {"POUND", 0x78},
        {"UP", 0x26},
        {"DOWN", 0x28},
        {"LEFT", 0x25},
        {"RIGHT", 0x27},
        {"ACTION", 0x0D},
        {"SOFT1", 0x70},
        {"SOFT2", 0x71},
        {"VOLUP", 0x75},
        {"VOLDOWN", 0x76},
        {"HOME", 0x5B},
        {"BACK", 0x1B},
        {"TALK", 0x72},
    }};
    for (const auto& [keyName, vk] : kKeys) {
        if (keyName == name) return vk;
    }
    return std::nullopt;
}

}  // namespace runner
