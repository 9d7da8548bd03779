// Small Windows helpers the driver's parts share: UTF-8 to the system's wide text, and a
// whole file written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winharness {

std::wstring WideFromUtf8(const std::string& utf8);

// Creates or replaces `path` with `bytes`; false when any of it was not written.
bool WriteWholeFile(const std::wstring& path, std::string_view bytes);
bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);

}  // namespace winharness
