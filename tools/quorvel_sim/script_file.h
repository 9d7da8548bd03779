// Reading the runner's keypad script from a file or standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/quorvel_sim/script.h"

namespace runner {

// The steps of the script at `path` ("-": standard input). Nullopt with the message in *error
// when it cannot be read (with the reason) or a line is bad ("NAME:LINE: what"). `text`, when
// given, receives the script as it was read (standard input can be read only once).
std::optional<std::vector<ScriptStep>> LoadScript(const std::string& path, std::string* error,
                                                  std::string* text = nullptr);

// How messages name the script at `path` before ":LINE:": the path as given where it can be
// shown plainly (so that editors and tools can jump to the line), "<stdin>" for "-",
// "<built-in>" for the built-in session (an empty path).
std::string ScriptName(const std::string& path);

}  // namespace runner
