/*
 * Looks script key names up in the simulator's own keypad table.
 */
#include "tools/quorvel_sim/key_names.h"

#include "sim/text/keypad_names.h"

namespace runner {

std::optional<std::uint8_t> KeyByName(std::string_view name) {
    return sim::KeypadKeyByName(name);
}

}  // namespace runner
