// A loaded module: an executable image with its resources, or a system library with exports.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform.h"
#include "sim/resources/res_file.h"
#include "sim/resources/string_table_image.h"

namespace sim {

struct DeviceModule {
    HMODULE handle = nullptr;
    std::u16string name;  // file name, compared without regard to case
    std::optional<ResourceFile> resources;
    std::shared_ptr<const StringTableImage> strings;  // of `resources`, for LoadStringW
    std::map<std::u16string, FARPROC> exports;        // names are case-sensitive
};

}  // namespace sim
