#include "tools/quorvel_sim/script.h"

#include <sstream>

#include "sim/registry/registry_names.h"
#include "sim/registry/registry_status.h"
#include "sim/text/unicode_text.h"
#include "tools/quorvel_sim/key_names.h"
#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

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

// What follows the first `words` words of the line, without the spaces around it.
std::string RestOfLine(const std::string& line, int words) {
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    for (int i = 0; i < words; ++i) {
        skipSpace();
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    skipSpace();
    std::size_t end = line.size();
    while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return line.substr(at, end - at);
}

// A whole number, decimal or 0x hexadecimal, up to `largest`.
bool ParseNumber(const std::string& text, std::uint64_t largest, std::uint64_t* value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 16) return false;
    std::uint64_t result = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        const std::uint64_t base = hex ? 16 : 10;
        if (result > (largest - static_cast<std::uint64_t>(digit)) / base) return false;
        result = result * base + static_cast<std::uint64_t>(digit);
    }
    *value = result;
    return true;
}

// "HKEY_CURRENT_USER\ControlPanel\Sounds\Keypress": the root and the path below it.
bool ParseRegistryKey(const std::string& text, RegistryStep* step, std::string* message) {
    const std::size_t slash = text.find('\\');
    const std::string rootName = text.substr(0, slash);
    for (std::uint32_t root = sim::kRootClassesRoot; root < sim::kRootClassesRoot + sim::kRootCount;
         ++root) {
        if (rootName != sim::RegistryRootName(root)) continue;
        step->root = root;
        step->key = slash == std::string::npos ? std::string() : text.substr(slash + 1);
        if (step->key.find_first_not_of('\\') != std::string::npos) return true;
        *message = "a registry key below its root, not " + Shown(text);
        return false;
    }
    *message =
        "a registry key begins with its root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
        "HKEY_CLASSES_ROOT, HKEY_USERS), not " +
        Shown(text);
    return false;
}

// The registry's bytes of `data` as a value of `type`.
bool ParseRegistryData(const std::string& type, const std::string& data, RegistryStep* step,
                       std::string* message) {
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        step->type = type == "REG_SZ" ? 1 : 2;
        for (char16_t c : sim::Widen(data)) {
            step->data.push_back(static_cast<std::uint8_t>(c & 0xFF));
            step->data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        step->data.insert(step->data.end(), {0, 0});
        return true;
    }
    if (type == "REG_DWORD") {
        std::uint64_t value = 0;
        if (!ParseNumber(data, 0xFFFFFFFFu, &value)) {
            *message =
                "REG_DWORD takes a number up to 4294967295 (or 0xFFFFFFFF), not " + Shown(data);
            return false;
        }
        step->type = 4;
        for (int shift = 0; shift < 32; shift += 8) {
            step->data.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        return true;
    }
    *message = "unknown registry type " + Shown(type) + " (REG_SZ, REG_EXPAND_SZ, REG_DWORD)";
    return false;
}

std::optional<ScriptStep> ParseStep(const std::string& line, const std::vector<std::string>& words,
                                    int number, std::string* message) {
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
    if (verb == "popup" || verb == "notify") {
        if (!expectArgs(0, "no arguments")) return std::nullopt;
        step.kind = verb == "popup" ? StepKind::Popup : StepKind::Notify;
        return step;
    }
    if (verb == "reg") {
        if (args.size() < 3) {
            *message = "'reg' takes a key, a value name, a type and the data";
            return std::nullopt;
        }
        step.kind = StepKind::Reg;
        step.registry.name = args[1];
        if (!ParseRegistryKey(args[0], &step.registry, message)) return std::nullopt;
        // The data is the rest of the line as it stands: a text may hold spaces or a '#'.
        if (!ParseRegistryData(args[2], RestOfLine(line, 4), &step.registry, message)) {
            return std::nullopt;
        }
        return step;
    }
    if (verb == "reg-delete") {
        if (args.empty() || args.size() > 2) {
            *message = "'reg-delete' takes a key and, to delete one value of it, its name";
            return std::nullopt;
        }
        step.kind = StepKind::RegDelete;
        if (!ParseRegistryKey(args[0], &step.registry, message)) return std::nullopt;
        if (args.size() == 2) step.registry.name = args[1];
        return step;
    }
    if (verb == "work-area") {
        if (!expectArgs(4, "the left, top, right and bottom edges")) return std::nullopt;
        for (int i = 0; i < 4; ++i) {
            std::uint64_t edge = 0;
            if (!ParseNumber(args[static_cast<std::size_t>(i)], 4096, &edge)) {
                *message = Shown(args[static_cast<std::size_t>(i)]) +
                           " is not a screen position (0 to 4096)";
                return std::nullopt;
            }
            step.area[i] = static_cast<int>(edge);
        }
        if (step.area[2] <= step.area[0] || step.area[3] <= step.area[1]) {
            *message = "'work-area' takes a right edge beyond its left and a bottom below its top";
            return std::nullopt;
        }
        step.kind = StepKind::WorkArea;
        return step;
    }
    if (verb == "post") {
        if (!expectArgs(4, "a window class, a message number, wParam and lParam")) {
            return std::nullopt;
        }
        std::uint64_t message32 = 0;
        std::uint64_t lParam = 0;
        if (!ParseNumber(args[1], 0xFFFFFFFFu, &message32) ||
            !ParseNumber(args[2], 0xFFFFFFFFFFFFFFFFu, &step.post.wParam) ||
            !ParseNumber(args[3], 0xFFFFFFFFFFFFFFFFu, &lParam)) {
            *message = "'post' takes numbers, decimal or 0x hexadecimal, after the class";
            return std::nullopt;
        }
        step.kind = StepKind::Post;
        step.post.windowClass = args[0];
        step.post.message = static_cast<std::uint32_t>(message32);
        step.post.lParam = static_cast<std::int64_t>(lParam);
        return step;
    }
    if (verb == "close") {
        if (!expectArgs(1, "a window class")) return std::nullopt;
        step.kind = StepKind::Close;
        step.windowClass = args[0];
        return step;
    }
    if (verb == "low-memory") {
        if (!expectArgs(0, "no arguments")) return std::nullopt;
        step.kind = StepKind::LowMemory;
        return step;
    }
    if (verb == "storage-delay") {
        if (!expectArgs(1, "a time in milliseconds")) return std::nullopt;
        if (!ParseMilliseconds(args[0], &step.milliseconds)) {
            *message = Shown(args[0]) + " is not a time in milliseconds (0 to 600000)";
            return std::nullopt;
        }
        step.kind = StepKind::Storage;
        return step;
    }
    *message = "unknown step " + Shown(verb) +
               " (press, release, tap, wait, idle, start, shot, popup, reg, reg-delete, notify, "
               "work-area, post, close, low-memory, storage-delay)";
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
        std::optional<ScriptStep> step = ParseStep(line, words, number, &message);
        if (!step) {
            *error = ScriptError{number, message};
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

bool IsSetupStep(const ScriptStep& step) {
    return step.kind == StepKind::Reg || step.kind == StepKind::RegDelete ||
           step.kind == StepKind::Notify || step.kind == StepKind::WorkArea ||
           step.kind == StepKind::Storage;
}

}  // namespace runner
