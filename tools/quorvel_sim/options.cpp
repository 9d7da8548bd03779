#include "tools/quorvel_sim/options.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

bool IsValueOption(const std::string& arg) {
    return arg == "--device" || arg == "--state" || arg == "--script" || arg == "--transcript" ||
           arg == "--timeout" || arg == "--demo" || arg == "--schedule-seed";
}

}  // namespace

const char* Usage() {
    return "usage: quorvel-sim [--device qvga|176x220] [--state DIR] [--script FILE|-]\n"
           "                   [--transcript FILE] [--timeout SECONDS] [--window] [--real-time]\n"
           "                   [--schedule-seed N]\n"
           "       quorvel-sim [--device qvga|176x220] [--state DIR] [--timeout SECONDS]\n"
           "                   [--demo DIR]\n"
           "Runs Quorvel on a simulated Smartphone, drives it with a keypad script and writes\n"
           "what happened as JSON lines. --window then shows the phone in a window to use by\n"
           "hand, until it is closed. Without --script, --transcript and --window (or with\n"
           "--demo) it tells the built-in story: an account of each stage, and a screenshot of\n"
           "each, a contact sheet and the transcript in DIR (default quorvel-demo).\n"
           "The phone keeps its own time: --real-time no faster than the wall clock,\n"
           "--schedule-seed N a varied schedule of its threads, the same for the same N.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    std::set<std::string> given;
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
        if (arg == "--real-time") {
            options.realTime = true;
            continue;
        }
        if (!IsValueOption(arg)) {
            *error = "unknown option " + Shown(arg);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            *error = "option '" + arg + "' needs a value";
            return std::nullopt;
        }
        // The last of two would win unseen; which one was meant is the user's to say.
        if (!given.insert(arg).second) {
            *error = "option '" + arg + "' given twice";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (value.empty()) {
            *error = "option '" + arg + "' needs a value, not an empty one";
            return std::nullopt;
        }
        if (arg == "--device") {
            if (value != "qvga" && value != "176x220") {
                *error = "unknown device " + Shown(value) + " (qvga or 176x220)";
                return std::nullopt;
            }
            options.device = value;
        } else if (arg == "--state") {
            options.stateDir = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--transcript") {
            options.transcript = value;
        } else if (arg == "--demo") {
            options.demo = value;
        } else if (arg == "--schedule-seed") {
            // Any 64-bit number.
            bool digits = value.size() <= 20;
            for (char c : value) digits = digits && c >= '0' && c <= '9';
            errno = 0;
            const unsigned long long seed = digits ? std::strtoull(value.c_str(), nullptr, 10) : 0;
            if (!digits || errno == ERANGE) {
                *error =
                    "--schedule-seed takes a whole number from 0 to 2^64 - 1, not " + Shown(value);
                return std::nullopt;
            }
            options.scheduleSeed = seed;
        } else {
            int seconds = 0;
            bool digits = value.size() <= 5;
            for (char c : value) digits = digits && c >= '0' && c <= '9';
            if (digits) seconds = std::stoi(value);
            if (!digits || seconds < 1) {
                *error = "--timeout takes a whole number of seconds from 1 to 99999, not " +
                         Shown(value);
                return std::nullopt;
            }
            options.timeoutSeconds = seconds;
        }
    }
    // The story is the built-in session, and its transcript goes into its folder.
    if (!options.demo.empty() &&
        (!options.script.empty() || !options.transcript.empty() || options.window)) {
        *error =
            "--demo tells the built-in story: it goes with no --script, --transcript or "
            "--window";
        return std::nullopt;
    }
    return options;
}

}  // namespace runner
