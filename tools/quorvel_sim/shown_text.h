// How the runner's messages show what a user gave it: never raw bytes, never all of a huge
// token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// `text` quoted: printable ASCII as it is, a tab as \t, a NUL as \0, every other byte as
// \xNN; cut where what is shown would pass `longest` characters, with "..." and the whole
// length in bytes after the quote.
std::string Shown(std::string_view text, std::size_t longest = 40);

// File names are shown longer than other tokens: the telling part may be at either end.
inline constexpr std::size_t kLongestShownPath = 300;

}  // namespace runner
