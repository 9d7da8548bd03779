#include "tools/quorvel_sim/script.h"

#include <sstream>

#include "tools/quorvel_sim/key_names.h"

namespace runner {

namespace {

constexpr std::uint32_t kLongestWaitMs = 10 * 60 * 1000;

bool ParseMilliseconds(const std::string& text, std::uint32_t* value) {
    if (text.empty() || text.size() > 9) return false;
    std::uint32_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (result > kLongestWaitMs) return false;
    *value = result;
    return true;
}

std::optional<ScriptStep> ParseLine(const std::string& line, int number, std::string* message) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    ScriptStep step;
    step.line = number;
    auto expectArgs = [&](std::size_t count, const char* usage) {
        if (args.size() == count) return true;
        *message = "'" + verb + "' takes " + usage;
        return false;
    };
    if (verb == "press" || verb == "release" || verb == "tap") {
        if (!expectArgs(1, "one key name")) return std::nullopt;
        std::optional<std::uint8_t> vk = KeyByName(args[0]);
        if (!vk) {
            *message = "unknown key '" + args[0] +
                       "' (0-9, STAR, POUND, UP, DOWN, LEFT, RIGHT, ACTION, SOFT1, SOFT2, VOLUP, "
                       "VOLDOWN, HOME, BACK)";
            return std::nullopt;
        }
        step.kind = verb == "press" ? StepKind::Press
                                    : (verb == "release" ? StepKind::Release : StepKind::Tap);
        step.vk = *vk;
        return step;
    }
    if (verb == "wait") {
        if (!expectArgs(1, "a time in milliseconds")) return std::nullopt;
        if (!ParseMilliseconds(args[0], &step.milliseconds)) {
            *message = "'" + args[0] + "' is not a time in milliseconds (0 to 600000)";
            return std::nullopt;
        }
        step.kind = StepKind::Wait;
        return step;
    }
    if (verb == "idle" || verb == "start") {
        if (!expectArgs(0, "no arguments")) return std::nullopt;
        step.kind = verb == "idle" ? StepKind::Idle : StepKind::Start;
        return step;
    }
    if (verb == "shot") {
        if (!expectArgs(1, "one file name ending in .png")) return std::nullopt;
        const std::string& path = args[0];
        if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) {
            *message = "'shot' takes a file name ending in .png";
            return std::nullopt;
        }
        step.kind = StepKind::Shot;
        step.path = path;
        return step;
    }
    *message = "unknown step '" + verb + "' (press, release, tap, wait, idle, start, shot)";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseScript(std::istream& input, ScriptError* error) {
    std::vector<ScriptStep> steps;
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string message;
        std::optional<ScriptStep> step = ParseLine(line, number, &message);
        if (!step) {
            *error = ScriptError{number, message};
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

std::vector<ScriptStep> BuiltInSession() {
    std::istringstream session(
        "idle\n"
        "# Enable: the popup, then the browser in front with translation on\n"
        "tap SOFT1\n"
        "idle\n"
        "# page down, then right, in the browser\n"
        "tap 8\n"
        "idle\n"
        "tap 6\n"
        "idle\n"
        "# volume-up switches translation off: the digit passes to the browser\n"
        "tap VOLUP\n"
        "idle\n"
        "tap 8\n"
        "idle\n"
        "# and on again\n"
        "tap VOLUP\n"
        "idle\n"
        "# a second start finds the first copy and shows its window again\n"
        "start\n"
        "idle\n"
        "# Exit: the goodbye popup, and the program ends\n"
        "tap SOFT2\n"
        "idle\n");
    ScriptError error;
    return *ParseScript(session, &error);
}

}  // namespace runner
