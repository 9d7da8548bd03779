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

// One line's words as a verb's parser takes them; the parser fills `step` or says why not.
struct StepWords {
    const std::string& line;
    const std::string& verb;
    std::vector<std::string> args;
    ScriptStep& step;
    std::string* message;

    bool Expect(std::size_t count, const char* usage) {
        if (args.size() == count) return true;
        *message = "'" + verb + "' takes " + usage;
        return false;
    }
};

bool ParseNothing(StepWords& words) {
    return words.Expect(0, "no arguments");
}

bool ParseKey(StepWords& words) {
    if (!words.Expect(1, "one key name")) return false;
    std::optional<std::uint8_t> vk = KeyByName(words.args[0]);
    if (!vk) {
        *words.message = "unknown key " + Shown(words.args[0]) + " (" + KeyNameList() + ")";
        return false;
    }
    words.step.vk = *vk;
    return true;
}

bool ParseTime(StepWords& words) {
    if (!words.Expect(1, "a time in milliseconds")) return false;
    if (!ParseMilliseconds(words.args[0], &words.step.milliseconds)) {
        *words.message = Shown(words.args[0]) + " is not a time in milliseconds (0 to 600000)";
        return false;
    }
    return true;
}

bool ParseShot(StepWords& words) {
    if (!words.Expect(1, "one file name ending in .png")) return false;
    const std::string& path = words.args[0];
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) {
        *words.message =
            "'shot' takes a file name ending in .png, not " + Shown(path, kLongestShownPath);
        return false;
    }
    words.step.path = path;
    return true;
}

bool ParseReg(StepWords& words) {
    if (words.args.size() < 3) {
        *words.message = "'reg' takes a key, a value name, a type and the data";
        return false;
    }
    RegistryStep& registry = words.step.registry;
    registry.name = words.args[1];
    if (!ParseRegistryKey(words.args[0], &registry, words.message)) return false;
    // The data is the rest of the line as it stands: a text may hold spaces or a '#'.
    return ParseRegistryData(words.args[2], RestOfLine(words.line, 4), &registry, words.message);
}

bool ParseRegDelete(StepWords& words) {
    if (words.args.empty() || words.args.size() > 2) {
        *words.message = "'reg-delete' takes a key and, to delete one value of it, its name";
        return false;
    }
    if (!ParseRegistryKey(words.args[0], &words.step.registry, words.message)) return false;
    if (words.args.size() == 2) words.step.registry.name = words.args[1];
    return true;
}

bool ParseWorkArea(StepWords& words) {
    if (!words.Expect(4, "the left, top, right and bottom edges")) return false;
    int* area = words.step.area;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint64_t edge = 0;
        if (!ParseNumber(words.args[i], 4096, &edge)) {
            *words.message = Shown(words.args[i]) + " is not a screen position (0 to 4096)";
            return false;
        }
        area[i] = static_cast<int>(edge);
    }
    if (area[2] <= area[0] || area[3] <= area[1]) {
        *words.message =
            "'work-area' takes a right edge beyond its left and a bottom below its top";
        return false;
    }
    return true;
}

bool ParsePost(StepWords& words) {
    if (!words.Expect(4, "a window class, a message number, wParam and lParam")) return false;
    PostStep& post = words.step.post;
    std::uint64_t message32 = 0;
    std::uint64_t lParam = 0;
    if (!ParseNumber(words.args[1], 0xFFFFFFFFu, &message32) ||
        !ParseNumber(words.args[2], 0xFFFFFFFFFFFFFFFFu, &post.wParam) ||
        !ParseNumber(words.args[3], 0xFFFFFFFFFFFFFFFFu, &lParam)) {
        *words.message = "'post' takes numbers, decimal or 0x hexadecimal, after the class";
        return false;
    }
    post.windowClass = words.args[0];
    post.message = static_cast<std::uint32_t>(message32);
    post.lParam = static_cast<std::int64_t>(lParam);
    return true;
}

bool ParseClose(StepWords& words) {
    if (!words.Expect(1, "a window class")) return false;
    words.step.windowClass = words.args[0];
    return true;
}

struct Verb {
    std::string_view name;
    StepKind kind;
    bool (*parse)(StepWords&);
};

// Every step a script can take, in the order messages list them.
constexpr Verb kVerbs[] = {
    {"press", StepKind::Press, ParseKey},
    {"release", StepKind::Release, ParseKey},
    {"tap", StepKind::Tap, ParseKey},
    {"wait", StepKind::Wait, ParseTime},
    {"idle", StepKind::Idle, ParseNothing},
    {"start", StepKind::Start, ParseNothing},
    {"shot", StepKind::Shot, ParseShot},
    {"popup", StepKind::Popup, ParseNothing},
    {"reg", StepKind::Reg, ParseReg},
    {"reg-delete", StepKind::RegDelete, ParseRegDelete},
    {"notify", StepKind::Notify, ParseNothing},
    {"work-area", StepKind::WorkArea, ParseWorkArea},
    {"post", StepKind::Post, ParsePost},
    {"close", StepKind::Close, ParseClose},
    {"low-memory", StepKind::LowMemory, ParseNothing},
    {"storage-delay", StepKind::Storage, ParseTime},
};

std::optional<ScriptStep> ParseStep(const std::string& line, const std::vector<std::string>& words,
                                    int number, std::string* message) {
    const std::string& verb = words[0];
    ScriptStep step;
    step.line = number;
    for (const Verb& known : kVerbs) {
        if (known.name != verb) continue;
        StepWords stepWords{line, verb, {words.begin() + 1, words.end()}, step, message};
        if (!known.parse(stepWords)) return std::nullopt;
        step.kind = known.kind;
        return step;
    }
    std::string verbs;
    for (const Verb& known : kVerbs) verbs += (verbs.empty() ? "" : ", ") + std::string(known.name);
    *message = "unknown step " + Shown(verb) + " (" + verbs + ")";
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

std::string_view VerbOf(StepKind kind) {
    for (const Verb& verb : kVerbs) {
        if (verb.kind == kind) return verb.name;
    }
    return {};
}

bool IsSetupStep(const ScriptStep& step) {
    return step.kind == StepKind::Reg || step.kind == StepKind::RegDelete ||
           step.kind == StepKind::Notify || step.kind == StepKind::WorkArea ||
           step.kind == StepKind::Storage;
}

}  // namespace runner
