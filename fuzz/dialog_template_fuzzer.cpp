// The header of a dialog template (DLGTEMPLATE), as the device's dialog functions read it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/resources/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<sim::DialogTemplate> dialog =
        sim::ParseDialogTemplate(std::span<const std::uint8_t>(data, size), &error);
    if (!dialog) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Every string read is a whole run of UTF-16 units inside the data.
    FUZZ_CHECK((dialog->menu.size() + dialog->windowClass.size() + dialog->title.size() +
                dialog->typeface.size()) *
                   2 <=
               size);
    FUZZ_CHECK((dialog->style & sim::kDialogStyleSetFont) || dialog->typeface.empty());
    return 0;
}
