// The shell's menu-bar resource (RCDATA in the SHMENUBAR layout) that SHCreateMenuBar builds
// a soft-key bar from: 16-bit words, the menu id, the button count, then seven words a button.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

inline constexpr uint16_t kMenuBarNoImage = 0xFFFE;    // I_IMAGENONE
inline constexpr uint16_t kMenuBarNoSubmenu = 0xFFFF;  // NOMENU

struct MenuBarButton {
    uint16_t image = 0;  // bitmap index or kMenuBarNoImage
    uint16_t command = 0;
    uint16_t state = 0;  // TBSTATE_*
    uint16_t style = 0;  // TBSTYLE_*
    uint16_t labelStringId = 0;
    uint16_t reserved = 0;
    uint16_t submenuIndex = 0;  // popup of the menu resource, or kMenuBarNoSubmenu
};

struct MenuBarResource {
    uint16_t menuId = 0;
    std::vector<MenuBarButton> buttons;
};

// Parses the resource's data. Bytes after the last button are not read. On failure returns
// nullopt and, when `error` is given, sets it to a message naming the offset within `data`.
std::optional<MenuBarResource> ParseMenuBarResource(std::span<const uint8_t> data,
                                                    std::string* error);

}  // namespace sim
