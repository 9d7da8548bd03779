// Device paths: "\a\b" names a file of the device's file system, whose root is one host
// directory. A path that could reach outside the root, or that is not a plain path, is
// refused.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform.h"

namespace sim {

// The platform's longest path, terminator not counted.
constexpr std::size_t kMaxDevicePathLength = 259;

struct ResolvedPath {
    std::filesystem::path host;  // empty when refused
    DWORD error = ERROR_SUCCESS;
    // What the lookup found there (not_found for a new name), so callers need not look again;
    // none when it could not tell.
    std::filesystem::file_type type = std::filesystem::file_type::none;
    bool inFolder = false;  // the folder it names an entry of exists
    bool ok() const { return error == ERROR_SUCCESS; }
};

// The host path that `devicePath` names below `root`.
//
// Separators are backslashes or slashes; one leading separator is optional (the device has
// no current folder, so every path starts at the root); "\" alone is the root. Each existing
// component is looked up without regard to case (ASCII and Latin-1 letters), so "\PIC.JPG"
// finds "pic.jpg"; a new name keeps its case.
//
// Refused with ERROR_ACCESS_DENIED: components of dots only ("." or ".."), a colon anywhere
// (drive letters, streams, device names such as "COM1:"), a leading double separator (a
// network path), and a component that is a host symbolic link. Refused with
// ERROR_PATH_NOT_FOUND: an empty path or component (two separators in a row, a trailing
// separator), control characters, the characters < > " | ? *, a component ending in a dot or
// a space, an unpaired surrogate, and paths longer than kMaxDevicePathLength.
ResolvedPath ResolveDevicePath(const std::filesystem::path& root, std::u16string_view devicePath);

}  // namespace sim
