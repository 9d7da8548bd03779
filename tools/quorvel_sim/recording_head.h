// The start of a --record file: a comment saying what it is and how to run it again, then
// the script the session began with, if any, as it was read.
#pragma once

#include <string>
#include <string_view>

#include "tools/quorvel_sim/options.h"

namespace runner {

// `scriptText` is the --script as read (empty for none); its steps come first again when the
// recording runs, so that the recording alone gives the whole run.
std::string RecordingHead(const Options& options, std::string_view scriptText);

}  // namespace runner
