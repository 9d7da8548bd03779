#include "sim/registry/registry_names.h"

namespace sim {

namespace {

bool IsOdd(char16_t c) {
    return (c & 1u) != 0;
}

}  // namespace

char16_t FoldRegistryChar(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs its cases as (even upper, odd lower), the pairing shifted by one
    // between the kra and the eng, and after Y diaeresis. The dotless i has no pair of its own.
    if (c == 0x131) return c;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return IsOdd(c) ? static_cast<char16_t>(c - 1) : c;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return IsOdd(c) ? c : static_cast<char16_t>(c - 1);
    }
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) {
        return IsOdd(c) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string FoldRegistryName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = FoldRegistryChar(c);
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

std::string RegistryTextToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace sim
