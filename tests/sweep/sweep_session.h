// The user's whole session with the program, as the sweep runs it again and again: start,
// Enable, the digits 1 to 9 with the browser in front, volume-up off and on, a second start,
// Exit. A start after which the program's window is not in front is made once more, as a
// person would. What each run gives is kept as a SessionRecord, which the sweep compares with
// the run without faults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/driver/driver.h"

namespace sweep {

// One call made to fail: the `nth` call (from 0) of `function` in process `pid`; in runs
// alike up to it, the same call.
struct SweepFault {
    std::uint32_t pid = 0;
    std::string function;
    std::size_t nth = 0;
};

std::string FaultText(const SweepFault& fault);  // "2 ShowWindow 1"
std::optional<SweepFault> ParseFault(const std::string& text);

struct StepRecord {
    std::string name;         // "start", "Enable", "press 5", "release volume-up", ...
    std::uint32_t key = 0;    // the key a press or release step types, 0 for the others
    bool rested = true;       // the device came to rest after it
    bool faultGiven = false;  // by the end of this step the failing call had been made
    std::vector<std::string> browserKeys;  // key messages the browser got: "down 37"
    std::vector<std::string> commands;     // command ids that reached a program's window
    std::size_t popups = 0;                // popups that showed
};

struct CopyRecord {
    std::uint32_t pid = 0;
    std::optional<int> exitCode;  // none while it runs
    bool endedByItself = false;
    std::size_t hooksLeft = 0;  // hooks it put in and did not take out
};

struct SessionRecord {
    std::vector<StepRecord> steps;
    std::vector<CopyRecord> copies;  // every copy of the program started, in order
    std::uint32_t program = 0;       // the copy whose window Exit was chosen in
    bool exitEnded = false;          // Exit ended that copy
    std::size_t handlesBeforeExit = 0;
    std::size_t windowsLeft = 0;  // windows of the program's copies after the session
    std::string clickSetting;     // the registry value at the end
    bool faultFailed = false;     // the device made the chosen call fail
};

std::string Serialize(const SessionRecord& record);
std::optional<SessionRecord> ParseRecord(const std::string& text);

// The user's click sound before Enable.
inline constexpr const char* kUserClickSound = "user.wav";

// Runs the session on a freshly booted device, with `fault` (if any) made to fail once.
SessionRecord RunSession(sim::Driver& device, const std::optional<SweepFault>& fault);

}  // namespace sweep
