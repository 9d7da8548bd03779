// A menu template (MENU resource), nested popups included.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/resources/menu_template.h"

namespace {

// Each item takes at least its flags word and its terminator from the data.
std::size_t CountItems(const std::vector<sim::MenuItem>& items) {
    std::size_t count = items.size();
    for (const sim::MenuItem& item : items) {
        FUZZ_CHECK(!(item.flags & sim::kMenuFlagPopup) || !item.items.empty());
        FUZZ_CHECK((item.flags & sim::kMenuFlagPopup) || item.items.empty());
        count += CountItems(item.items);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<sim::MenuTemplate> menu =
        sim::ParseMenuTemplate(std::span<const std::uint8_t>(data, size), &error);
    if (!menu) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!menu->items.empty());
    FUZZ_CHECK(4 + CountItems(menu->items) * 4 <= size);
    FUZZ_CHECK(menu->items.back().flags & sim::kMenuFlagEnd);
    return 0;
}
