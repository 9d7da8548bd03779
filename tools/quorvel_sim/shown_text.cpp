#include "tools/quorvel_sim/shown_text.h"

#include <cstdio>
#include <cstring>

namespace runner {

std::string Shown(std::string_view text, std::size_t longest) {
    std::string shown;
    std::size_t count = 0;
    for (; count < text.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(text[count]);
        char piece[8] = {static_cast<char>(c), 0};
        if (c == '\t') {
            std::snprintf(piece, sizeof piece, "\\t");
        } else if (c == 0) {
            std::snprintf(piece, sizeof piece, "\\0");
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(piece, sizeof piece, "\\x%02X", c);
        }
        // The limit counts what is shown, escapes included: four times as many bytes of
        // binary would otherwise pass.
        if (shown.size() + std::strlen(piece) > longest) break;
        shown += piece;
    }
    if (count == text.size()) return "'" + shown + "'";
    return "'" + shown + "...' (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace runner
