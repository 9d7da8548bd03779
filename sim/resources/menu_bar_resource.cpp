/*
 * Decodes a menu bar's id, button count and button records, checking the count against the data
 * before allocating or reading any button.
 */
#include "sim/resources/menu_bar_resource.h"

#include "sim/resources/byte_reader.h"

namespace sim {

std::optional<MenuBarResource> ParseMenuBarResource(std::span<const uint8_t> data,
                                                    std::string* error) {
    ByteReader reader(data);
    MenuBarResource bar;
    uint16_t count = 0;
    if (!reader.Word(&bar.menuId) || !reader.Word(&count)) {
        return ParseFailure(error, 0,
                            "truncated menu bar: " + std::to_string(data.size()) +
                                " bytes, the menu id and button count need 4");
    }
    constexpr size_t kButtonSize = 7 * 2;
    // Counts whole buttons left: 34 bytes of data leave 30 after the header, room for 2, so a
    // count of 3 fails with "need 46". The reported offset 2 is that of the count word.
    if (reader.Remaining() / kButtonSize < count) {
        return ParseFailure(error, 2,
                            std::to_string(count) + " buttons need " +
                                std::to_string(4 + count * kButtonSize) + " bytes, the data has " +
                                std::to_string(data.size()));
    }
    bar.buttons.resize(count);
    for (MenuBarButton& button : bar.buttons) {
        // The size check covers all these reads, so their results are ignored; their order is the
        // stored layout.
        reader.Word(&button.image);
        reader.Word(&button.command);
        reader.Word(&button.state);
        reader.Word(&button.style);
        reader.Word(&button.labelStringId);
        reader.Word(&button.reserved);
        reader.Word(&button.submenuIndex);
    }
    return bar;
}

}  // namespace sim
