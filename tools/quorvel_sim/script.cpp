#include "tools/quorvel_sim/script.h"

#include <sstream>

#include "tools/quorvel_sim/key_names.h"
#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

constexpr std::uint32_t kLongestWaitMs = 10 * 60 * 1000;
// Longer lines are refused unread: no step needs them, and a file that is not a script (or
// has no line ends at all) must not be read into memory whole.
constexpr std::size_t kLongestLine = 1000;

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

enum class LineRead { kLine, kTooLong, kEnd };

// The next line without its end: LF, CR LF or a lone CR (as old editors end lines).
LineRead NextLine(std::istream& input, std::string* line) {
    line->clear();
    std::istream::int_type c = input.get();
    if (c == std::istream::traits_type::eof()) return LineRead::kEnd;
    for (; c != std::istream::traits_type::eof(); c = input.get()) {
        if (c == '\n') break;
        if (c == '\r') {
            if (input.peek() == '\n') input.get();
            break;
        }
        if (line->size() == kLongestLine) return LineRead::kTooLong;
        line->push_back(static_cast<char>(c));
    }
    return LineRead::kLine;
}

// A byte that has no place in a text line (tabs have), described for the message.
std::optional<std::string> ControlCharacter(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '\t' || (c >= 0x20 && c != 0x7F)) continue;
        const std::string what =
            c == 0 ? std::string("a NUL byte") : "a control character " + Shown(line.substr(i, 1));
        return what + " at column " + std::to_string(i + 1) +
               " (a script is plain text: is this the right file?)";
    }
    return std::nullopt;
}

// The words of a line up to a comment: a '#' that starts a word starts one.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream input(line);
    for (std::string word; input >> word;) {
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

std::optional<ScriptStep> ParseStep(const std::vector<std::string>& words, int number,
                                    std::string* message) {
    const std::string& verb = words[0];
    const std::vector<std::string> args(words.begin() + 1, words.end());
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
            *message = "unknown key " + Shown(args[0]) +
                       " (0-9, STAR, POUND, UP, DOWN, LEFT, RIGHT, ACTION, SOFT1, SOFT2, VOLUP, "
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
            *message = Shown(args[0]) + " is not a time in milliseconds (0 to 600000)";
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
            *message =
                "'shot' takes a file name ending in .png, not " + Shown(path, kLongestShownPath);
            return std::nullopt;
        }
        step.kind = StepKind::Shot;
        step.path = path;
        return step;
    }
    *message = "unknown step " + Shown(verb) + " (press, release, tap, wait, idle, start, shot)";
    return std::nullopt;
}

// Why a script cannot be read as text from its first line on, if it cannot.
std::optional<std::string> Utf16Mark(const std::string& line) {
    if (line.size() >= 2 &&
        ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF'))) {
        return "the script is UTF-16 text; save it as UTF-8 or ASCII";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseScript(std::istream& input, ScriptError* error) {
    std::vector<ScriptStep> steps;
    std::string line;
    for (int number = 1;; ++number) {
        const LineRead read = NextLine(input, &line);
        if (read == LineRead::kEnd) break;
        if (number == 1) {
            // A UTF-8 byte order mark, as some editors write, is no part of the first step.
            if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
            if (std::optional<std::string> why = Utf16Mark(line)) {
                *error = ScriptError{number, *why};
                return std::nullopt;
            }
        }
        if (std::optional<std::string> why = ControlCharacter(line)) {
            *error = ScriptError{number, *why};
            return std::nullopt;
        }
        if (read == LineRead::kTooLong) {
            *error = ScriptError{number, "line longer than " + std::to_string(kLongestLine) +
                                             " characters (is this the right file?)"};
            return std::nullopt;
        }
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        std::string message;
        std::optional<ScriptStep> step = ParseStep(words, number, &message);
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
