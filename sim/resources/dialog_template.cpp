/*
 * Turns the leading bytes of a dialog resource into a DialogTemplate: fixed fields first, then
 * menu, class and title, then the font if the style asks for it. One ByteReader carries the
 * position through all steps, so the variable-length fields must be read in stored order. The
 * reading helpers fill in the error themselves and the parser just passes their nullopt on, so a
 * half-filled template is never returned.
 */
#include "sim/resources/dialog_template.h"

#include "sim/resources/byte_reader.h"

namespace sim {
namespace {

std::u16string OrdinalName(uint16_t ordinal) {
    std::u16string text = u"#";
    for (char c : std::to_string(ordinal)) text.push_back(char16_t(c));
    return text;
}

// Menu and class: 0x0000 for none, 0xFFFF and an ordinal, or a zero-terminated string.
std::optional<std::u16string> ReadNameOrOrdinal(ByteReader& data, const char* what,
                                                std::string* error) {
    const size_t start = data.Offset();
    uint16_t first = 0;
    if (!data.Word(&first)) {
        return ParseFailure(error, start, std::string(what) + " runs past the end of the data");
    }
    // An empty string means none here; nullopt is kept for failure.
    if (first == 0) return std::u16string();
    if (first == 0xFFFF) {
        uint16_t ordinal = 0;
        if (!data.Word(&ordinal)) {
            return ParseFailure(error, start,
                                std::string(what) + " ordinal runs past the end of the data");
        }
        return OrdinalName(ordinal);
    }
    std::u16string rest;
    if (!data.String(&rest)) {
        return ParseFailure(error, start,
                            std::string(what) + " has no terminator before the end of the data");
    }
    // The first word is already consumed, so it goes back in front: the units O, K, 0 give first =
    // O and rest = "K".
    return char16_t(first) + rest;
}

std::optional<std::u16string> ReadString(ByteReader& data, const char* what, std::string* error) {
    const size_t start = data.Offset();
    std::u16string text;
    if (!data.String(&text)) {
        return ParseFailure(error, start,
                            std::string(what) + " has no terminator before the end of the data");
    }
    return text;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data,
                                                  std::string* error) {
    ByteReader reader(data);
    DialogTemplate dialog;
    uint16_t x = 0, y = 0, cx = 0, cy = 0;
    if (!reader.Dword(&dialog.style) || !reader.Dword(&dialog.exStyle) ||
        !reader.Word(&dialog.itemCount) || !reader.Word(&x) || !reader.Word(&y) ||
        !reader.Word(&cx) || !reader.Word(&cy)) {
        return ParseFailure(error, 0,
                            "truncated dialog template: " + std::to_string(data.size()) +
                                " bytes, the fixed header needs 18");
    }
    // An extended template starts with the words 1 and 0xFFFF, which Dword joins, low word first,
    // into this value. One shorter than 18 bytes has already failed above as truncated.
    if (dialog.style == 0xFFFF0001) {
        return ParseFailure(error, 0, "extended dialog templates (DLGTEMPLATEEX) are not read");
    }
    // Reinterprets the words as signed: 0xFFF6 becomes -10.
    dialog.x = int16_t(x);
    dialog.y = int16_t(y);
    dialog.cx = int16_t(cx);
    dialog.cy = int16_t(cy);

    std::optional<std::u16string> menu = ReadNameOrOrdinal(reader, "menu", error);
    if (!menu) return std::nullopt;
    std::optional<std::u16string> windowClass = ReadNameOrOrdinal(reader, "class", error);
    if (!windowClass) return std::nullopt;
    std::optional<std::u16string> title = ReadString(reader, "title", error);
    if (!title) return std::nullopt;
    dialog.menu = std::move(*menu);
    dialog.windowClass = std::move(*windowClass);
    dialog.title = std::move(*title);

    // Without this bit no font fields are stored, so reading on would take later data for a font;
    // pointSize stays 0 and typeface empty.
    if (dialog.style & kDialogStyleSetFont) {
        if (!reader.Word(&dialog.pointSize)) {
            // A failed Word does not move the reader, so this is the offset where the point size
            // should start.
            return ParseFailure(error, reader.Offset(),
                                "font point size runs past the end of the data");
        }
        std::optional<std::u16string> typeface = ReadString(reader, "typeface", error);
        if (!typeface) return std::nullopt;
        dialog.typeface = std::move(*typeface);
    }
    return dialog;
}

}  // namespace sim
