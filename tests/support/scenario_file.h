// Scenario files (tests/scenarios/*.scenario): keypad scripts, each with the observable
// result expected beside it. A scenario is one or more runs of quorvel-sim on one state
// directory, so that what one run leaves in the phone's registry the next one finds:
//
//     # what the scenario shows
//     [script]
//     tap SOFT1          <- a quorvel-sim script, as --script takes it
//     idle
//     [expect]
//     program running    <- what this run must show (scenario_check.h)
//     [script]           <- a second run, on the same state
//     ...
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel_test {

struct ScenarioLine {
    int number = 0;  // in the scenario file
    std::string text;
};

struct ScenarioRun {
    std::string script;                // the lines of [script], as a script file holds them
    std::vector<ScenarioLine> expect;  // the lines of [expect], comments and blanks left out
};

struct Scenario {
    std::string name;
    std::vector<ScenarioRun> runs;
};

// Nullopt with *error ("FILE:LINE: why") for a file without runs, a line before the first
// [script], or a run without its [expect].
std::optional<Scenario> ReadScenario(const std::filesystem::path& path, std::string* error);

}  // namespace quorvel_test
