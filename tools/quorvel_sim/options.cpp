#include "tools/quorvel_sim/options.h"

namespace runner {

const char* Usage() {
    return "usage: quorvel-sim [--device qvga|176x220] [--state DIR] [--script FILE|-]\n"
           "                   [--transcript FILE] [--timeout SECONDS] [--window]\n"
           "Runs Quorvel on a simulated Smartphone, drives it with a keypad script and writes\n"
           "what happened as JSON lines. --window then shows the phone in a window to use by\n"
           "hand, until it is closed.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--window") {
            options.window = true;
            continue;
        }
        if (arg != "--device" && arg != "--state" && arg != "--script" && arg != "--transcript" &&
            arg != "--timeout") {
            *error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            *error = "option '" + arg + "' needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--device") {
            if (value != "qvga" && value != "176x220") {
                *error = "unknown device '" + value + "' (qvga or 176x220)";
                return std::nullopt;
            }
            options.device = value;
        } else if (arg == "--state") {
            options.stateDir = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--transcript") {
            options.transcript = value;
        } else {
            int seconds = 0;
            bool digits = !value.empty() && value.size() <= 5;
            for (char c : value) digits = digits && c >= '0' && c <= '9';
            if (digits) seconds = std::stoi(value);
            if (!digits || seconds < 1) {
                *error = "--timeout takes a whole number of seconds from 1 to 99999";
                return std::nullopt;
            }
            options.timeoutSeconds = seconds;
        }
    }
    return options;
}

}  // namespace runner
