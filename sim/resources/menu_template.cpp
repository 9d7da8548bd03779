#include "sim/resources/menu_template.h"

#include "sim/resources/byte_reader.h"

namespace sim {
namespace {

// Deeper nesting than this is refused, so a hostile template cannot exhaust the stack.
constexpr int kMaxPopupDepth = 16;

bool ReadItems(ByteReader& reader, int depth, std::vector<MenuItem>* out, std::string* error) {
    if (depth > kMaxPopupDepth) {
        ParseFailure(error, reader.Offset(),
                     "popups nested deeper than " + std::to_string(kMaxPopupDepth) + " levels");
        return false;
    }
    for (;;) {
        const size_t start = reader.Offset();
        MenuItem item;
        if (!reader.Word(&item.flags)) {
            ParseFailure(error, start, "menu ends before an item marked as the last (MF_END)");
            return false;
        }
        if (!(item.flags & kMenuFlagPopup) && !reader.Word(&item.command)) {
            ParseFailure(error, start, "menu item's command id runs past the end of the data");
            return false;
        }
        if (!reader.String(&item.text)) {
            ParseFailure(error, start, "menu item's text has no terminator before the end");
            return false;
        }
        if ((item.flags & kMenuFlagPopup) && !ReadItems(reader, depth + 1, &item.items, error)) {
            return false;
        }
        const bool last = item.flags & kMenuFlagEnd;
        out->push_back(std::move(item));
        if (last) return true;
    }
}

}  // namespace

std::optional<MenuTemplate> ParseMenuTemplate(std::span<const uint8_t> data, std::string* error) {
    ByteReader reader(data);
    uint16_t version = 0, headerSize = 0;
    if (!reader.Word(&version) || !reader.Word(&headerSize)) {
        return ParseFailure(error, 0, "truncated menu: the 4-byte header is missing");
    }
    if (version != 0 || headerSize != 0) {
        return ParseFailure(error, 0,
                            "menu header is not zeros (version " + std::to_string(version) +
                                ", offset " + std::to_string(headerSize) +
                                "); extended menus are not read");
    }
    MenuTemplate menu;
    if (!ReadItems(reader, 0, &menu.items, error)) return std::nullopt;
    return menu;
}

}  // namespace sim
