#include "tools/quorvel_sim/key_names.h"

#include "sim/text/keypad_names.h"

namespace runner {

std::optional<std::uint8_t> KeyByName(std::string_view name) {
    return sim::KeypadKeyByName(name);
}

std::string KeyNameList() {
    std::string list = "0-9";
    for (const sim::KeypadKey& key : sim::kKeypadKeys) {
        // The digits are the table's first ten, which "0-9" stands for.
        if (key.vk >= sim::keypad::Digit(0) && key.vk <= sim::keypad::Digit(9)) continue;
        list += ", " + std::string(key.name);
    }
    return list;
}

}  // namespace runner
