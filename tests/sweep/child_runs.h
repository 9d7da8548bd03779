// Runs sessions in child processes, several at once: the device is one per host process, and
// each run needs a fresh one. Each child is this test executable running one test, told by
// its environment which call fails and where to write its record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sweep/sweep_session.h"

namespace sweep {

// The environment of a child run: the call to fail (FaultText) and the file for its record.
inline constexpr const char* kFaultVariable = "QUORVEL_SWEEP_FAULT";
inline constexpr const char* kRecordVariable = "QUORVEL_SWEEP_RECORD";

struct ChildResult {
    std::optional<SessionRecord> record;  // none when the child wrote none
    std::string trouble;                  // why not: how the child ended, its last output
};

// Runs `test` (a gtest filter) of this executable once for each fault, at most `jobs` at once,
// in `scratch` (a folder for the records and outputs); results in the faults' order.
std::vector<ChildResult> RunChildren(const std::string& test, const std::vector<SweepFault>& faults,
                                     int jobs, const std::filesystem::path& scratch);

// The processors this process could run on when it started (as taskset left them), at least
// 1.
int AvailableProcessors();

}  // namespace sweep
