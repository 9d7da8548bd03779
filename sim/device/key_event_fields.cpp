#include "sim/device/key_event_fields.h"

#include "sim/text/keypad_names.h"

namespace sim {

namespace {

void AddName(EventFields& fields, std::uint32_t vk) {
    if (std::optional<std::string_view> name = KeypadKeyName(vk)) {
        fields.emplace_back("name", std::string(*name));
    }
}

std::string Transition(bool down) {
    return down ? "down" : "up";
}

}  // namespace

EventFields ConsumedKeyFields(bool down, std::uint32_t vk) {
    EventFields fields = {{"vk", std::int64_t{vk}}, {"msg", Transition(down)}};
    AddName(fields, vk);
    return fields;
}

EventFields WindowKeyFields(const void* window, const std::string& className, bool down,
                            std::uint32_t vk, bool system) {
    EventFields fields = {{"hwnd", HandleNumber(window)},
                          {"class", className},
                          {"msg", Transition(down)},
                          {"vk", std::int64_t{vk}}};
    AddName(fields, vk);
    if (system) fields.emplace_back("kind", std::string("system"));
    return fields;
}

}  // namespace sim
