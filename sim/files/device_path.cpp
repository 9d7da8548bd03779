#include "sim/files/device_path.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "sim/text/unicode_text.h"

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

struct Entry {
    std::string name;
    fs::file_type type = fs::file_type::none;
};

// The entry of `folder` that `component` names: the exact one, or else one equal without
// regard to case. *listed tells whether `folder` was found to be a folder.
std::optional<Entry> FindEntry(const fs::path& folder, std::u16string_view component,
                               bool* listed) {
    std::error_code error;
    const std::string exact = Narrow(std::u16string(component));
    const fs::file_type type = fs::symlink_status(folder / exact, error).type();
    if (type != fs::file_type::not_found && !error) {
        *listed = true;
        return Entry{exact, type};
    }
    fs::directory_iterator it(folder, error);
    *listed = !error;
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (EqualsIgnoringCase(Widen(name), component)) {
            std::error_code ignored;
            return Entry{name, it->symlink_status(ignored).type()};
        }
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

    ResolvedPath resolved{root, ERROR_SUCCESS};
    if (components.empty()) return resolved;  // the root itself, looked at by the caller
    bool existing = true;
    for (std::u16string_view component : components) {
        std::optional<Entry> entry;
        bool listed = false;
        if (existing) entry = FindEntry(resolved.host, component, &listed);
        resolved.inFolder = listed;
        existing = entry.has_value();
        resolved.host /= entry ? entry->name : Narrow(std::u16string(component));
        resolved.type = entry ? entry->type : fs::file_type::not_found;
        if (resolved.type == fs::file_type::symlink) return Refuse(ERROR_ACCESS_DENIED);
    }
    // A lookup that could not list its folder cannot tell what is there.
    if (!existing && !resolved.inFolder) resolved.type = fs::file_type::none;
    return resolved;
}

}  // namespace sim
