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
    if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    if (path.empty()) return result;
    if (path.back() == u'\\') {
        path.remove_suffix(1);
        if (path.empty()) {  // "\\\\" or "\\" after the leading one
            result.status = kErrorBadPathname;
            return result;
        }
    }
    while (true) {
        const std::size_t end = path.find(u'\\');
        const std::u16string_view component = path.substr(0, end);
        if (component.empty()) {
            result.status = kErrorBadPathname;
            result.components.clear();
            return result;
        }
        if (component.size() > kMaxRegistryNameLength) {
            result.status = kErrorInvalidParameter;
            result.components.clear();
            return result;
        }
        result.components.push_back(component);
        if (end == std::u16string_view::npos) return result;
        path.remove_prefix(end + 1);
    }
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
