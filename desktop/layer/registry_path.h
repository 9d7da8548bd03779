// Registry subkey paths as the phone reads them.
#pragma once

#include <string>

namespace desktop {

// The path without leading backslashes and with every run of backslashes as one: the phone
// takes "\A\\B" as "A\B", where desktop Windows refuses a leading backslash.
std::wstring PhoneRegistryPath(const wchar_t* path);

}  // namespace desktop
