// The runner's command line: the input is the arguments, each ended by a NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sim/device/profile.h"
#include "tools/quorvel_sim/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg.push_back(static_cast<char>(data[i]));
        }
    }
    if (!arg.empty()) args.push_back(arg);

    std::string error;
    std::optional<runner::Options> options = runner::ParseOptions(args, &error);
    if (!options) {
        FUZZ_CHECK(!error.empty());
        // A message quotes a bad argument cut short and escaped: short, and plain ASCII.
        FUZZ_CHECK(error.size() < 400);
        for (char c : error) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return 0;
    }
    FUZZ_CHECK(sim::DeviceProfile::Named(options->device).has_value());
    FUZZ_CHECK(options->timeoutSeconds >= 1 && options->timeoutSeconds <= 99999);
    return 0;
}
