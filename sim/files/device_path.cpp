#include "sim/files/device_path.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "sim/device/device.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

ResolvedPath Refuse(DWORD error) {
    return ResolvedPath{{}, error};
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsDotsOnly(std::u16string_view component) {
    return component.find_first_not_of(u'.') == std::u16string_view::npos;
}

// Would the component lead outside the root, or somewhere that is not a plain file?
bool Escapes(std::u16string_view component) {
    return IsDotsOnly(component) || component.find(u':') != std::u16string_view::npos;
}

bool IsPlainName(std::u16string_view component) {
    if (component.empty()) return false;
    for (std::size_t i = 0; i < component.size(); ++i) {
        const char16_t c = component[i];
        if (c < 0x20 || std::u16string_view(u"<>\"|?*").find(c) != std::u16string_view::npos) {
            return false;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= component.size() || component[i + 1] < 0xDC00 ||
                component[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return component.back() != u'.' && component.back() != u' ';
}

std::vector<std::u16string_view> Split(std::u16string_view path) {
    std::vector<std::u16string_view> components;
    if (path.empty()) return components;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        components.push_back(path.substr(at, end - at));
        if (end == path.size()) break;
        at = end + 1;
    }
    return components;
}

// The name of the entry of `folder` that `component` names: the exact one, or else one
// equal without regard to case.
std::optional<std::string> FindEntry(const fs::path& folder, std::u16string_view component) {
    std::error_code error;
    const std::string exact = Narrow(std::u16string(component));
    if (fs::symlink_status(folder / exact, error).type() != fs::file_type::not_found && !error) {
        return exact;
    }
    if (!fs::is_directory(folder, error)) return std::nullopt;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (EqualsIgnoringCase(Widen(name), component)) return name;
    }
    return std::nullopt;
}

}  // namespace

ResolvedPath ResolveDevicePath(const fs::path& root, std::u16string_view devicePath) {
    if (devicePath.empty() || devicePath.size() > kMaxDevicePathLength) {
        return Refuse(ERROR_PATH_NOT_FOUND);
    }
    std::u16string_view rest = devicePath;
    if (IsSeparator(rest.front())) {
        if (rest.size() > 1 && IsSeparator(rest[1])) return Refuse(ERROR_ACCESS_DENIED);
        rest.remove_prefix(1);
    }
    const std::vector<std::u16string_view> components = Split(rest);
    // Any attempt to get out wins over a merely malformed part.
    for (std::u16string_view component : components) {
        if (!component.empty() && Escapes(component)) return Refuse(ERROR_ACCESS_DENIED);
    }
    for (std::u16string_view component : components) {
        if (!IsPlainName(component)) return Refuse(ERROR_PATH_NOT_FOUND);
    }

    fs::path host = root;
    bool existing = true;
    for (std::u16string_view component : components) {
        std::optional<std::string> name;
        if (existing) name = FindEntry(host, component);
        existing = name.has_value();
        host /= name ? *name : Narrow(std::u16string(component));
        std::error_code error;
        if (existing && fs::is_symlink(fs::symlink_status(host, error))) {
            return Refuse(ERROR_ACCESS_DENIED);
        }
    }
    return ResolvedPath{host, ERROR_SUCCESS};
}

}  // namespace sim
