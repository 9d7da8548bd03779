// The shell's menu-bar data (RCDATA) that SHCreateMenuBar builds a soft-key bar from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/resources/menu_bar_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<sim::MenuBarResource> bar =
        sim::ParseMenuBarResource(std::span<const std::uint8_t>(data, size), &error);
    if (!bar) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(4 + bar->buttons.size() * 14 <= size);
    return 0;
}
