#include "tools/quorvel_sim/options.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "sim/device/profile.h"
#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

bool IsValueOption(const std::string& arg) {
    return arg == "--device" || arg == "--state" || arg == "--script" || arg == "--transcript" ||
           arg == "--timeout" || arg == "--demo" || arg == "--schedule-seed" || arg == "--scale" ||
           arg == "--record" || arg == "--storage-delay";
}

bool IsFlag(const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--window" || arg == "--real-time" ||
           arg == "--tell";
}

// "--device=176x220" as "--device" "176x220", as many programs take it; a flag with a value
// or anything else stays as it is, for the message.
std::vector<std::string> SplitEqualsForms(const std::vector<std::string>& args) {
    std::vector<std::string> split;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::size_t equals = args[i].find('=');
        if (args[i].starts_with("--") && equals != std::string::npos &&
            IsValueOption(args[i].substr(0, equals))) {
            split.push_back(args[i].substr(0, equals));
            split.push_back(args[i].substr(equals + 1));
        } else {
            split.push_back(args[i]);
        }
        // A value is taken as it stands, even one that looks like an option.
        if (IsValueOption(split.back()) && i + 1 < args.size()) split.push_back(args[++i]);
    }
    return split;
}

// Why an argument is no option, with what the user may have meant.
std::string UnknownOption(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    if (arg.starts_with("--") && equals != std::string::npos && IsFlag(arg.substr(0, equals))) {
        return "option '" + arg.substr(0, equals) + "' takes no value";
    }
    if (!arg.starts_with("-")) {
        return Shown(arg) + " is no option: a script is given with --script FILE";
    }
    return "unknown option " + Shown(arg);
}

}  // namespace

const char* Usage() {
    return "usage: quorvel-sim [--device PHONE] [--state DIR] [--script FILE|-]\n"
           "                   [--tell] [--transcript FILE] [--timeout SECONDS]\n"
           "                   [--real-time] [--schedule-seed N] [--storage-delay MS]\n"
           "                   [--window [--scale 1|2] [--record FILE]]\n"
           "       quorvel-sim [--device PHONE] [--state DIR] [--timeout SECONDS]\n"
           "                   [--demo DIR]\n"
           "PHONE is qvga (240 x 320, the default), 176x220, 240x240 or 320x240.\n"
           "Runs Quorvel on a simulated Smartphone, drives it with a keypad script and writes\n"
           "what happened as JSON lines; with --tell it tells the script's run in words\n"
           "instead, part by part: where its keys went, what showed. --window then shows the\n"
           "phone in a window to use by hand, until it is closed. Without --script,\n"
           "--transcript and --window (or with --demo) it tells the built-in story: an account\n"
           "of each stage, and a screenshot of each, a contact sheet and the transcript in DIR\n"
           "(default quorvel-demo).\n"
           "The phone keeps its own time: --real-time no faster than the wall clock,\n"
           "--schedule-seed N a varied schedule of its threads, the same for the same N.\n"
           "--storage-delay MS: the program and its files on a slow card, MS a read.\n";
}

namespace {

std::optional<Options> Parse(const std::vector<std::string>& givenArgs, std::string* error) {
    Options options;
    std::set<std::string> given;
    const std::vector<std::string> args = SplitEqualsForms(givenArgs);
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
        if (arg == "--tell") {
            options.tell = true;
            continue;
        }
        if (!IsValueOption(arg)) {
            *error = UnknownOption(arg);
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
            if (!sim::DeviceProfile::Named(value)) {
                *error = "unknown device " + Shown(value) + " (" +
                         sim::DeviceProfile::NamesInWords() + ")";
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
        } else if (arg == "--record") {
            options.record = value;
        } else if (arg == "--scale") {
            if (value != "1" && value != "2") {
                *error =
                    "--scale takes 1 or 2 (window pixels to a device pixel), not " + Shown(value);
                return std::nullopt;
            }
            options.scale = value[0] - '0';
        } else if (arg == "--storage-delay") {
            bool digits = value.size() <= 6;
            for (char c : value) digits = digits && c >= '0' && c <= '9';
            const unsigned long ms = digits ? std::stoul(value) : 0;
            if (!digits || ms > kLongestStorageDelayMs) {
                *error =
                    "--storage-delay takes a whole number of milliseconds from 0 to 600000, "
                    "not " +
                    Shown(value);
                return std::nullopt;
            }
            options.storageDelayMs = static_cast<std::uint32_t>(ms);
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
    // The built-in session is told by the story, and a person in the window sees for themself.
    if (options.tell && (options.script.empty() || options.window)) {
        *error =
            "--tell tells a script's run in words: it goes with --script FILE, and no --window";
        return std::nullopt;
    }
    // Both are about the window: without one they would quietly do nothing.
    if (!options.window && !options.record.empty()) {
        *error = "--record writes down a session in the window: it goes with --window";
        return std::nullopt;
    }
    if (!options.window && options.scale != 0) {
        *error = "--scale sizes the window: it goes with --window";
        return std::nullopt;
    }
    return options;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    std::optional<Options> options = Parse(args, error);
    // One line and where to look; the whole usage would bury it.
    if (!options) *error += "; --help lists the options";
    return options;
}

}  // namespace runner
