#include "tools/quorvel_sim/shown_text.h"

#include <cstdio>

namespace runner {

std::string Shown(std::string_view text, std::size_t longest) {
    std::string out = "'";
    const std::size_t count = text.size() > longest ? longest : text.size();
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            out += "\\t";
        } else if (c == 0) {
            out += "\\0";
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (count < text.size()) out += "...";
    out += "'";
    if (count < text.size()) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace runner
