// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

struct Options {
    std::string device = "qvga";
    std::string stateDir;    // empty: a fresh temporary directory
    std::string script;      // empty: the built-in session; "-": standard input
    std::string transcript;  // empty: standard output
    int timeoutSeconds = 30;
    bool window = false;  // --window: the device in a window, after the script
    bool help = false;
};

// Nullopt with `error` set when the arguments are not understood.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

const char* Usage();

}  // namespace runner
