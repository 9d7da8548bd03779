// The run's state directory. Without --state the run has a fresh temporary directory, which
// goes however the run ends: its normal end, an exit on an error, or a signal that ends it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace runner {

// Call before any other thread starts; takes the run's signals (run_signals.h). Gives `given`,
// or a new temporary directory when it is empty (nullopt, with the reason in *error, when
// none can be made).
std::optional<std::filesystem::path> PrepareStateDir(const std::string& given, std::string* error);

}  // namespace runner
