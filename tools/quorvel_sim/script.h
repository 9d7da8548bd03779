// Keypad scripts: one step a line, parsed whole before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace runner {

enum class StepKind { Press, Release, Tap, Wait, Idle, Start, Shot };

struct ScriptStep {
    StepKind kind = StepKind::Idle;
    std::uint8_t vk = 0;             // Press, Release, Tap
    std::uint32_t milliseconds = 0;  // Wait
    std::string path;                // Shot
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses the whole script; the first bad line is an error naming its line number.
std::optional<std::vector<ScriptStep>> ParseScript(std::istream& input, ScriptError* error);

// What runs when no script is given: start, a second copy, and the two soft keys.
std::vector<ScriptStep> BuiltInSession();

}  // namespace runner
