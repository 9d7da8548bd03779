/*
 * Normalises a key path in one pass, holding each separator back until another character follows.
 */
#include "registry_path.h"

namespace desktop {

std::wstring PhoneRegistryPath(const wchar_t* path) {
    std::wstring result;
    bool separator = false;
    for (const wchar_t* c = path; *c != 0; ++c) {
        if (*c == L'\\') {
            separator = true;
            continue;
        }
        // Trailing backslashes vanish too: "A\" gives "A", and "\" gives an empty path.
        if (separator && !result.empty()) result += L'\\';
        separator = false;
        result += *c;
    }
    return result;
}

}  // namespace desktop
