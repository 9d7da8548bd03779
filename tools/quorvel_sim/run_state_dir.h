// The run's state directory, and the signals that end a run. Without --state the run has a
// fresh temporary directory, which goes however the run ends: its normal end, an exit on an
// error, or SIGINT, SIGTERM, SIGHUP or SIGPIPE.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace runner {

// Call before any other thread starts. Gives `given`, or a new temporary directory when it
// is empty (nullopt, with the reason in *error, when none can be made). From here on those
// four signals are taken by a thread of their own, which removes the temporary directory and
// then ends the process by the same signal; a write to a closed pipe fails with EPIPE instead
// of killing the process, so that the run can report it.
std::optional<std::filesystem::path> PrepareStateDir(const std::string& given, std::string* error);

}  // namespace runner
