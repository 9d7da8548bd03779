// A MENU resource (the standard menu template): a 4-byte header of zeros, then items, each a
// 16-bit flags word, a 16-bit command id (not for popups) and a zero-terminated UTF-16 text.
// A popup's items follow it; MF_END marks the last item of each level.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

inline constexpr uint16_t kMenuFlagPopup = 0x10;  // MF_POPUP
inline constexpr uint16_t kMenuFlagEnd = 0x80;    // MF_END

struct MenuItem {
    uint16_t flags = 0;    // as stored, MF_END included
    uint16_t command = 0;  // 0 for a popup
    std::u16string text;
    std::vector<MenuItem> items;  // a popup's items
};

struct MenuTemplate {
    std::vector<MenuItem> items;
};

// Parses the template. Extended menus (MENUEX, header version 1) are refused. On failure
// returns nullopt and, when `error` is given, sets it to a message naming the offset within
// `data`.
std::optional<MenuTemplate> ParseMenuTemplate(std::span<const uint8_t> data, std::string* error);

}  // namespace sim
