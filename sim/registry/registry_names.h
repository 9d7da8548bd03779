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
// Accepted: components separated by single backslashes; one leading backslash, which names the
// same key as the path without it (as on the device; desktop Windows refuses it); one trailing
// backslash, tolerated as on desktop Windows. An empty path, or a lone backslash, names the
// starting key itself.
// Refused: any other empty component (two backslashes in a row anywhere) with kErrorBadPathname; a
// component longer than kMaxRegistryNameLength with kErrorInvalidParameter.
struct SplitRegistryPath {
    RegStatus status = kErrorSuccess;
    std::vector<std::u16string_view> components;
};
SplitRegistryPath SplitRegistryKeyPath(std::u16string_view path);

// The name of a root key ("HKEY_CURRENT_USER"), or "?".
const char* RegistryRootName(std::uint32_t root);

}  // namespace sim
