// Which calls the sweep makes fail, one run each: every call the program made in the run
// without faults whose operation can fail, except that in a loop that repeats (the popup
// timer's, and the keystrokes of a translated key) only the first few passes and the last
// count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/device/call_trace.h"
#include "sweep/call_sites.h"
#include "sweep/sweep_outcomes.h"
#include "sweep/sweep_session.h"

namespace sweep {

// Passes of a repeating loop that are swept besides its last.
inline constexpr std::size_t kLoopPassesSwept = 3;

struct SweptCall {
    SweepFault fault;
    std::string site;
    std::string copy;            // "copy 1", "copy 2", by start
    std::size_t occurrence = 0;  // the n-th time (from 1) that copy reached the site
    ExpectedRun expected;
};

// "copy 1 WinMain > ShowWindow (2nd time) [2 ShowWindow 1]"
std::string CallText(const SweptCall& call);

struct SweepPlan {
    std::size_t calls = 0;  // every call the program's copies made
    std::vector<SweptCall> runs;
    // Calls that cannot be swept as they are: an operation the failure table lacks.
    std::vector<std::string> problems;
};

// `trace`: the calls of the program's copies (`copies`, in start order) in the run without
// faults, with their stacks resolved in `sites`.
SweepPlan PlanSweep(const std::vector<sim::TraceEntry>& trace, const CallSites& sites,
                    const std::vector<std::uint32_t>& copies);

}  // namespace sweep
