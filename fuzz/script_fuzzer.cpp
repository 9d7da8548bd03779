// The runner's keypad script parser.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tools/quorvel_sim/script.h"

// Reads the bytes as script text from memory and checks either outcome: a refusal names a line
// counted from 1 and says why, a success gives steps that keep their limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    runner::ScriptError error;
    std::optional<std::vector<runner::ScriptStep>> steps = runner::ParseScript(input, &error);
    if (!steps) {
        FUZZ_CHECK(error.line >= 1);
        FUZZ_CHECK(!error.message.empty());
        // A message quotes a bad token cut short and escaped: short, and plain ASCII.
        FUZZ_CHECK(error.message.size() < 400);
        // Holds whether char is signed or not: a byte from 0x80 up is either negative or above
        // 0x7E.
        for (char c : error.message) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return 0;
    }
    int line = 0;
    for (const runner::ScriptStep& step : *steps) {
        // Strictly rising from 0, so one line never yields two steps: 1, 3, 4 passes, 1, 1 does
        // not.
        FUZZ_CHECK(step.line > line);
        line = step.line;
        if (step.kind == runner::StepKind::Wait) FUZZ_CHECK(step.milliseconds <= 600000);
        if (step.kind == runner::StepKind::Shot) FUZZ_CHECK(!step.path.empty());
    }
    return 0;
}
