#include "sim/registry/registry_names.h"

#include "sim/text/unicode_text.h"

namespace sim {

std::u16string FoldRegistryName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = FoldCase(c);
    return folded;
}

SplitRegistryPath SplitRegistryKeyPath(std::u16string_view path) {
    SplitRegistryPath result;
    while (!path.empty()) {
        const std::size_t end = path.find(u'\\');
        const std::u16string_view component = path.substr(0, end);
        if (component.size() > kMaxRegistryNameLength) {
            result.status = kErrorInvalidParameter;
            result.components.clear();
            return result;
        }
        if (!component.empty()) result.components.push_back(component);
        if (end == std::u16string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return result;
}

const char* RegistryRootName(std::uint32_t root) {
    switch (root) {
        case kRootClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case kRootCurrentUser:
            return "HKEY_CURRENT_USER";
        case kRootLocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case kRootUsers:
            return "HKEY_USERS";
        default:
            return "?";
    }
}

}  // namespace sim
