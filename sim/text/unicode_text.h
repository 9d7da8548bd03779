// Text helpers shared by the device: UTF-16 <-> UTF-8, and the case folding by which the
// platform compares names (classes, titles, resources, registry keys) without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Each code unit's upper case: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, fullwidth
// Latin; other units stay.
char16_t FoldCase(char16_t c);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// UTF-8 for messages, events and listings; a lone surrogate becomes U+FFFD.
std::string Narrow(std::u16string_view text);
std::u16string Widen(std::string_view text);

}  // namespace sim
