// The screen as a person sees it now, as a 24-bit BMP file.
#pragma once

#include <string>

namespace winharness {

bool SaveScreenBmp(const std::wstring& path, std::string* error);

}  // namespace winharness
