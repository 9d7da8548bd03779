#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/registry/registry_status.h"

namespace sim {

// Registry names compare without regard to case (FoldCase of sim/text/unicode_text.h).
std::u16string FoldRegistryName(std::u16string_view name);

// A subkey path split into its components (views into the given text).
//
// Components are separated by backslashes, and several in a row count as one, as on desktop
// Windows (Wine shows it), which also tolerates them at the end. Leading backslashes name the
// same key as the path without them, as on the device (desktop Windows refuses them). A path of
// no components (empty, or backslashes only) names the starting key itself.
// Refused: a component longer than kMaxRegistryNameLength, with kErrorInvalidParameter.
struct SplitRegistryPath {
    RegStatus status = kErrorSuccess;
    std::vector<std::u16string_view> components;
};
SplitRegistryPath SplitRegistryKeyPath(std::u16string_view path);

// The name of a root key ("HKEY_CURRENT_USER"), or "?".
const char* RegistryRootName(std::uint32_t root);

}  // namespace sim
