// The fields of the events that tell of a key: what a window received, what a hook consumed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/device/event_log.h"

namespace sim {

using EventFields = std::vector<std::pair<std::string, EventValue>>;

// A key a hook consumed: "vk", "msg" (down or up) and, for a key of the keypad, its "name".
EventFields ConsumedKeyFields(bool down, std::uint32_t vk);

// A key message of a window: its "hwnd" and "class", "msg", "vk" and the key's "name"; a
// system key message (WM_SYSKEYDOWN, WM_SYSKEYUP) says so with "kind" "system" last.
EventFields WindowKeyFields(const void* window, const std::string& className, bool down,
                            std::uint32_t vk, bool system = false);

}  // namespace sim
