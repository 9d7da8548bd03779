// The header of a DIALOG resource (DLGTEMPLATE), as the device's dialog functions read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sim {

inline constexpr uint32_t kDialogStyleSetFont = 0x40;  // DS_SETFONT

struct DialogTemplate {
    uint32_t style = 0, exStyle = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    // Menu and class are empty for none, a name, or "#n" for an ordinal (the form that
    // ResourceKey::FromWin32 reads back as a number).
    std::u16string menu, windowClass, title;
    uint16_t pointSize = 0;  // with DS_SETFONT only
    std::u16string typeface;
};

// Parses the template's header (the controls that follow are not read). On failure returns
// nullopt and, when `error` is given, sets it to a message naming the offset within `data`.
// Extended templates (DLGTEMPLATEEX) are refused.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data,
                                                  std::string* error);

}  // namespace sim
