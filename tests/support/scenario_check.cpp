#include "support/scenario_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "sim/device/profile.h"
#include "tools/quorvel_sim/script.h"

namespace quorvel_test {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Listed(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Where two lists first differ, or nullopt when they are the same.
std::optional<std::string> ListDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& actual) {
    // Runs to the end of the longer list, so that a missing item and a surplus one both show.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? Quoted(expected[i]) : "nothing more";
        const std::string got = i < actual.size() ? Quoted(actual[i]) : "nothing more";
        if (want != got) {
            return "at " + std::to_string(i + 1) + " expected " + want + ", got " + got +
                   " (all: " + Listed(actual) + ")";
        }
    }
    return std::nullopt;
}

// Trims spaces around each part and keeps empty parts between separators: "a, ,b" gives "a", ""
// and "b". A separator at the very end adds no part, so "a," gives "a" alone.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream input(text);
    while (std::getline(input, part, separator)) {
        const std::size_t first = part.find_first_not_of(' ');
        const std::size_t last = part.find_last_not_of(' ');
        parts.push_back(first == std::string::npos ? "" : part.substr(first, last - first + 1));
    }
    return parts;
}

// The registry value an expectation names, read as the script's `reg` step reads it.
std::optional<runner::RegistryStep> RegistryOf(const std::string& words, std::string* error) {
    std::istringstream script("reg " + words + "\n");
    runner::ScriptError parseError;
    std::optional<std::vector<runner::ScriptStep>> steps = runner::ParseScript(script, &parseError);
    if (!steps) {
        *error = parseError.message;
        return std::nullopt;
    }
    // The script made above is a single line, so the step wanted is the first.
    return steps->at(0).registry;
}

std::string Colour(sim::Rgb colour) {
    // Room for "#", six digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour));
    return text;
}

// Words a value for a message only; Registry compares the values themselves, so what is lost here
// cannot hide a difference.
std::string Described(const std::optional<sim::RegistryValue>& value) {
    if (!value) return "none";
    std::string text = "type " + std::to_string(value->type) + ",";
    // Types 1 and 2 are REG_SZ and REG_EXPAND_SZ. Their bytes are read in pairs, low byte first,
    // up to the first zero unit, and units outside ASCII print as "?". Other types print as
    // decimal bytes.
    if (value->type == 1 || value->type == 2) {
        text += " text \"";
        for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
            const int unit = value->data[i] | (value->data[i + 1] << 8);
            if (unit == 0) break;
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text + "\"";
    }
    for (std::uint8_t byte : value->data) text += " " + std::to_string(byte);
    return text;
}

class Checker {
  public:
    Checker(const ScenarioObserved& observed, const ScenarioWorld& world)
        : observed_(observed), world_(world) {}

    // The difference that one line shows, or nullopt. Lists are checked once all are read.
    std::optional<std::string> Line(const std::string& text) {
        std::istringstream words(text);
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words, rest);
        const std::size_t first = rest.find_first_not_of(' ');
        rest = first == std::string::npos ? std::string() : rest.substr(first);
        if (verb == "program") return Program(rest);
        if (verb == "start") return Start(rest);
        if (verb == "popup") {
            popups_.push_back(rest);
            return std::nullopt;
        }
        if (verb == "keys") return Keys(rest);
        if (verb == "hooks") return Hooks(rest);
        if (verb == "registry") return Registry(rest);
        if (verb == "order") {
            orderAt_ = 0;
            return Then(rest);
        }
        if (verb == "then") return Then(rest);
        if (verb == "banner") return Banner(rest);
        if (verb == "lines") return Lines(rest);
        return "no such expectation " + Quoted(verb);
    }

    // The checks of what the lines listed as a whole, at the end.
    std::optional<std::string> Lists() const {
        // The program's outcome and every start have to be named by a line, so an ending or a
        // start nobody wrote down is a difference too.
        if (!programSeen_) return std::string("no 'program' line");
        if (startsSeen_ < observed_.starts.size()) {
            return "no 'start " + std::to_string(startsSeen_ + 1) + "' line, and that copy " +
                   observed_.starts[startsSeen_];
        }
        // Compared even when no popup line was read: the expected list is then empty and any popup
        // that showed is reported.
        if (std::optional<std::string> diff = ListDifference(popups_, observed_.popups)) {
            return "popups: " + *diff;
        }
        // Only classes named by a keys line are compared. A class for which nothing was observed
        // counts as an empty list, which agrees with "none".
        for (const auto& [windowClass, keys] : keys_) {
            auto it = observed_.keys.find(windowClass);
            const std::vector<std::string> got =
                it == observed_.keys.end() ? std::vector<std::string>() : it->second;
            if (std::optional<std::string> diff = ListDifference(keys, got)) {
                return "keys of " + windowClass + ": " + *diff;
            }
        }
        return std::nullopt;
    }

  private:
    std::optional<std::string> Program(const std::string& rest) {
        programSeen_ = true;
        // The line has to match this text exactly, such as "exit 0" or "running".
        const std::string got = observed_.programExit
                                    ? "exit " + std::to_string(*observed_.programExit)
                                    : std::string("running");
        if (rest == got) return std::nullopt;
        return "expected the program's " + Quoted(rest) + ", got " + Quoted(got);
    }

    std::optional<std::string> Start(const std::string& rest) {
        const std::size_t space = rest.find(' ');
        const std::string number = rest.substr(0, space);
        const std::string outcome = space == std::string::npos ? "" : rest.substr(space + 1);
        // The number must be one more than the starts already checked: after two start lines only
        // "3" is accepted. A skipped or repeated number is reported before any outcome is
        // compared.
        if (number != std::to_string(startsSeen_ + 1)) {
            return "expected 'start " + std::to_string(startsSeen_ + 1) + "' next";
        }
        if (startsSeen_ >= observed_.starts.size()) {
            return "there was no start " + number + " (" + std::to_string(observed_.starts.size()) +
                   " in all)";
        }
        // Moves on to the next start here, which also lets Lists tell which one was left without a
        // line.
        const std::string& got = observed_.starts[startsSeen_++];
        if (outcome == got) return std::nullopt;
        return "start " + number + ": expected " + Quoted(outcome) + ", got " + Quoted(got);
    }

    std::optional<std::string> Keys(const std::string& rest) {
        const std::size_t colon = rest.find(':');
        if (colon == std::string::npos) return std::string("'keys CLASS: ...' needs its colon");
        const std::string windowClass = rest.substr(0, colon);
        // Makes the entry even if the list turns out to be "none". That empty entry is what makes
        // Lists report any key the class did receive.
        std::vector<std::string>& keys = keys_[windowClass];
        const std::string list = rest.substr(colon + 1);
        if (list.find_first_not_of(' ') == std::string::npos) {
            return std::string("'keys CLASS:' takes a list, or none");
        }
        if (Split(list, ',') == std::vector<std::string>{"none"}) return std::nullopt;
        // Appends, so a second line for the same class continues its list.
        for (const std::string& key : Split(list, ',')) keys.push_back(key);
        return std::nullopt;
    }

    std::optional<std::string> Hooks(const std::string& rest) {
        // Both counts are compared as one text, so the line needs this exact wording and spacing,
        // as in "installed 1 removed 1".
        const std::string got = "installed " + std::to_string(observed_.hooksInstalled) +
                                " removed " + std::to_string(observed_.hooksRemoved);
        if (rest == got) return std::nullopt;
        return "expected hooks " + Quoted(rest) + ", got " + Quoted(got);
    }

    std::optional<std::string> Registry(const std::string& rest) {
        std::string error;
        // Five is the length of " none", which is cut off below before the type is put in its
        // place.
        const bool none = rest.size() > 5 && rest.ends_with(" none");
        // "KEY NAME none" names its value as "KEY NAME REG_SZ" would.
        std::optional<runner::RegistryStep> wanted =
            RegistryOf(none ? rest.substr(0, rest.size() - 5) + " REG_SZ" : rest, &error);
        if (!wanted) return "not a registry value: " + error;
        const std::optional<sim::RegistryValue> got =
            world_.registry(wanted->root, wanted->key, *wanted->name);
        const std::optional<sim::RegistryValue> expected =
            none
                ? std::nullopt
                : std::optional<sim::RegistryValue>(sim::RegistryValue{wanted->type, wanted->data});
        // Two absent values are equal, so a "none" line holds when the registry has no such value.
        // A present value never equals an absent one.
        if (got == expected) return std::nullopt;
        return "registry " + wanted->key + " " + *wanted->name + ": expected " +
               Described(expected) + ", got " + Described(got);
    }

    std::optional<std::string> Then(const std::string& what) {
        const auto& happenings = observed_.happenings;
        // The search begins just after the last match and passes over whatever lies between. With
        // happenings A, B, A, "order A" matches the first and "then A" the third, and a further
        // "then B" fails.
        auto found = std::find(happenings.begin() + static_cast<std::ptrdiff_t>(orderAt_),
                               happenings.end(), what);
        if (found != happenings.end()) {
            orderAt_ = static_cast<std::size_t>(found - happenings.begin()) + 1;
            return std::nullopt;
        }
        // The second search covers the whole list and only chooses the wording: whether it came
        // too early or not at all.
        const bool anywhere =
            std::find(happenings.begin(), happenings.end(), what) != happenings.end();
        return Quoted(what) +
               (anywhere ? " happened, but not after what the lines before name"
                         : " never happened") +
               " (all: " + Listed(happenings) + ")";
    }

    std::optional<std::string> Banner(const std::string& rest) {
        std::istringstream words(rest);
        std::string name;
        int x = 0;
        int y = 0;
        if (!(words >> name >> x >> y)) return std::string("'banner SHOT X Y' wants its three");
        std::optional<sim::Surface> shot = world_.shot(name);
        if (!shot) return "no screenshot " + Quoted(name);
        // X and Y count from the main window's client area, the screenshot from the screen's
        // corner. With mainTop 20 and Y 5, the banner's top row is looked for in screenshot row
        // 25.
        const int left = observed_.mainLeft + x;
        const int top = observed_.mainTop + y;
        const sim::Surface& banner = world_.banner;
        // The part of the banner that is on the screen.
        int compared = 0;
        for (int by = 0; by < banner.Height(); ++by) {
            for (int bx = 0; bx < banner.Width(); ++bx) {
                // Banner pixels beyond the screenshot's edges cannot be compared and are passed
                // over, so a banner partly off the screen can still match.
                if (!shot->Contains(left + bx, top + by)) continue;
                ++compared;
                if (shot->Pixel(left + bx, top + by) != banner.Pixel(bx, by)) {
                    return "in " + name + " the banner is not at " + std::to_string(x) + "," +
                           std::to_string(y) + " (its pixel " + std::to_string(bx) + "," +
                           std::to_string(by) + " is " + Colour(banner.Pixel(bx, by)) +
                           ", the screenshot's " + Colour(shot->Pixel(left + bx, top + by)) + ")";
                }
            }
        }
        // If every pixel was passed over, nothing was shown to match, and that has to count as a
        // difference.
        if (compared == 0) return "in " + name + " the banner's place is off the screen";
        return std::nullopt;
    }

    // Rows of ink on white from client row `from` down to the main window's bottom edge: each
    // run of rows with ink is a line, and the last must end in white above that edge, or the
    // bar below cuts it.
    std::optional<std::string> Lines(const std::string& rest) {
        std::istringstream words(rest);
        std::string name;
        int from = 0;
        int expected = 0;
        if (!(words >> name >> from >> expected)) {
            return std::string("'lines SHOT FROM N' wants its three");
        }
        std::optional<sim::Surface> shot = world_.shot(name);
        if (!shot) return "no screenshot " + Quoted(name);
        const int left = observed_.mainLeft;
        const int right = std::min(shot->Width(), left + observed_.mainWidth);
        const int bottom = std::min(shot->Height(), observed_.mainTop + observed_.mainHeight);
        std::vector<std::pair<int, int>> lines;  // client rows, from and to
        for (int y = observed_.mainTop + from; y < bottom; ++y) {
            bool ink = false;
            for (int x = std::max(left, 0); x < right && !ink; ++x) {
                ink = shot->Pixel(x, y) != sim::kWhite;
            }
            if (!ink) continue;
            const int row = y - observed_.mainTop;
            if (lines.empty() || lines.back().second < row) lines.push_back({row, row});
            lines.back().second = row + 1;
        }
        std::string found;
        for (const auto& [top, end] : lines) {
            found += (found.empty() ? "" : ", ") + std::to_string(top) + "-" + std::to_string(end);
        }
        if (static_cast<int>(lines.size()) != expected) {
            return "in " + name + " " + std::to_string(lines.size()) +
                   " lines of text from client row " + std::to_string(from) + ", not " +
                   std::to_string(expected) + " (rows " + (found.empty() ? "none" : found) + ")";
        }
        if (!lines.empty() && observed_.mainTop + lines.back().second >= bottom) {
            return "in " + name +
                   " the last line is cut by the window's bottom edge, at client row " +
                   std::to_string(bottom - observed_.mainTop) + " (rows " + found + ")";
        }
        return std::nullopt;
    }

    const ScenarioObserved& observed_;
    const ScenarioWorld& world_;
    bool programSeen_ = false;
    // The number of start lines matched to a start so far, and so also the index of the next one.
    std::size_t startsSeen_ = 0;
    std::vector<std::string> popups_;
    std::map<std::string, std::vector<std::string>> keys_;
    // Index of the first happening that the next then line may match, one past the last match.
    std::size_t orderAt_ = 0;
};

// The marks a line may begin with: one for each phone, and one for each platform.
const std::vector<std::string>& Marks() {
    static const std::vector<std::string> marks = [] {
        std::vector<std::string> all;
        for (const std::string& phone : sim::DeviceProfile::Names()) all.push_back(phone + ":");
        all.push_back("device:");
        all.push_back("wine:");
        return all;
    }();
    return marks;
}

}  // namespace

std::optional<std::string> FirstDifference(const std::vector<ScenarioLine>& expect,
                                           const ScenarioObserved& observed,
                                           const ScenarioWorld& world) {
    Checker checker(observed, world);
    int lastLine = 0;
    for (const ScenarioLine& line : expect) {
        std::string text = line.text;
        // Prefixes of a phone and of a platform, in either order.
        for (bool again = true; again;) {
            again = false;
            for (const std::string& holds : Marks()) {
                if (!text.starts_with(holds)) continue;
                if (holds != world.profile + ":" && holds != world.platform + ":") {
                    text.clear();
                    break;
                }
                text = text.substr(holds.size());
                text.erase(0, text.find_first_not_of(' '));
                again = true;
            }
        }
        lastLine = line.number;
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        text = text.substr(text.find_first_not_of(' '));
        if (std::optional<std::string> diff = checker.Line(text)) {
            return "line " + std::to_string(line.number) + ": " + *diff;
        }
    }
    if (std::optional<std::string> diff = checker.Lists()) {
        return "the [expect] ending at line " + std::to_string(lastLine) + ": " + *diff;
    }
    return std::nullopt;
}

}  // namespace quorvel_test
