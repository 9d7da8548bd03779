/*
 * Reads a scenario file line by line into runs, moving between three states: before the first run,
 * within a script and within its expectations. Script lines are stored as they stand, expectation
 * lines trimmed and with their file line numbers. The first error ends the reading: its reason
 * goes to *error and no scenario is returned.
 */
#include "support/scenario_file.h"

#include <fstream>

namespace quorvel_test {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    // Past this check there is a character to keep, so the search from the end cannot fail.
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<Scenario> ReadScenario(const std::filesystem::path& path, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    Scenario scenario;
    scenario.name = path.stem().string();
    enum class Part { None, Script, Expect } part = Part::None;
    auto fail = [&](int number, const std::string& why) {
        *error = path.string() + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string text = Trimmed(line);
        if (text == "[script]") {
            if (part == Part::Script) return fail(number, "a run without its [expect]");
            scenario.runs.emplace_back();
            // Blank lines in place of what comes before, so that a line of the script has the
            // number it has in the scenario, which the runner's messages then name.
            scenario.runs.back().script = std::string(static_cast<std::size_t>(number), '\n');
            part = Part::Script;
            continue;
        }
        if (text == "[expect]") {
            if (part != Part::Script) return fail(number, "[expect] without its [script]");
            part = Part::Expect;
            continue;
        }
        if (part == Part::Script) {
            scenario.runs.back().script += line + "\n";
            continue;
        }
        if (text.empty() || text[0] == '#') continue;
        if (part == Part::None) return fail(number, "a line before the first [script]");
        scenario.runs.back().expect.push_back({number, text});
    }
    if (scenario.runs.empty()) return fail(1, "no [script] in the file");
    if (part == Part::Script) return fail(1, "the last run has no [expect]");
    return scenario;
}

}  // namespace quorvel_test
