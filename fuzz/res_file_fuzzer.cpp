// The .res reader with the parsers of the resources the device reads from it: menus, dialog
// templates, menu-bar data, string tables (also as the image LoadStringW points into) and
// bitmaps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/gdi/dib_decoder.h"
#include "sim/resources/dialog_template.h"
#include "sim/resources/menu_bar_resource.h"
#include "sim/resources/menu_template.h"
#include "sim/resources/res_file.h"
#include "sim/resources/string_table_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> image(data, size);
    std::string error;
    std::optional<sim::ResourceFile> file = sim::ResourceFile::Parse(image, &error);
    if (!file) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Each entry's data lies in the file after the leading entry and its own header (32 bytes
    // at least), in file order, apart from the others.
    const std::uint8_t* previousEnd = data + 32;
    std::shared_ptr<const sim::StringTableImage> strings;
    for (const sim::ResourceEntry& entry : file->Entries()) {
        FUZZ_CHECK(entry.data.data() >= previousEnd + 32);
        FUZZ_CHECK(entry.data.data() + entry.data.size() <= data + size);
        previousEnd = entry.data.data() + entry.data.size();
        FUZZ_CHECK(file->Find(entry.type, entry.name) != nullptr);
        if (!entry.type.isNumber) continue;
        std::string why;
        switch (entry.type.number) {
            case sim::kResourceTypeMenu:
                FUZZ_CHECK(sim::ParseMenuTemplate(entry.data, &why) || !why.empty());
                break;
            case sim::kResourceTypeDialog:
                FUZZ_CHECK(sim::ParseDialogTemplate(entry.data, &why) || !why.empty());
                break;
            case sim::kResourceTypeRcdata:
                FUZZ_CHECK(sim::ParseMenuBarResource(entry.data, &why) || !why.empty());
                break;
            case sim::kResourceTypeBitmap:
                FUZZ_CHECK(sim::DecodeDib(entry.data, &why) || !why.empty());
                break;
            case sim::kResourceTypeString:
                if (strings == nullptr) strings = sim::StringTableImage::Build(*file);
                FUZZ_CHECK(strings != nullptr);
                if (entry.name.isNumber && entry.name.number > 0) {
                    // The image holds each string of the block as the file does, with its
                    // length before it and a terminator after it.
                    const std::uint32_t first = std::uint32_t(entry.name.number - 1) << 4;
                    for (std::uint32_t id = first; id < first + 16; ++id) {
                        const std::u16string_view text = file->String(id).value_or(u"");
                        const char16_t* image = strings->Find(id);
                        FUZZ_CHECK(image != nullptr);
                        FUZZ_CHECK(image[-1] == text.size());
                        FUZZ_CHECK(std::u16string_view(image, text.size()) == text);
                        FUZZ_CHECK(image[text.size()] == 0);
                    }
                }
                break;
            default:
                break;
        }
    }
    return 0;
}
