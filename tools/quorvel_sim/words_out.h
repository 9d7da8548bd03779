// The words the story and --tell write on standard output, when they could not be written: a
// reader that has gone (`| head -3`) ends the run as a filter's, quietly; anything else is
// an error of the run.
#pragma once

#include <ostream>
#include <string>

namespace runner {

// Empty while `out`, standard output, takes the words; else why not. Never returns when the
// reader has gone (see EndAsReaderGone).
std::string WordsLost(std::ostream& out);

}  // namespace runner
