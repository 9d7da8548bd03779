/*
 * Joins several logs into one list of lines sorted by the number that starts each line:
 * MergeByTime splits the logs, gets each non-empty line's number from TimeOf, and sorts after the
 * last log is read, so a single line without a number means no list at all.
 */
#include "wine/transcript_merge.h"

#include <algorithm>
#include <sstream>

namespace winharness {

std::optional<std::int64_t> TimeOf(std::string_view line) {
    constexpr std::string_view kStart = "{\"t\":";
    if (!line.starts_with(kStart)) return std::nullopt;
    std::size_t at = kStart.size();
    const bool negative = at < line.size() && line[at] == '-';
    if (negative) ++at;
    std::int64_t value = 0;
    const std::size_t first = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        value = value * 10 + (line[at++] - '0');
    }
    // At least one digit is needed, closed by a comma or brace, so a line cut off inside its
    // number is refused instead of giving a shorter one.
    if (at == first || at >= line.size() || (line[at] != ',' && line[at] != '}')) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::vector<std::string>> MergeByTime(const std::vector<std::string>& logs,
                                                    std::string* error) {
    struct Timed {
        std::int64_t t;
        std::string line;
    };
    std::vector<Timed> all;
    for (std::size_t log = 0; log < logs.size(); ++log) {
        std::istringstream lines(logs[log]);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counted before empty lines are skipped, so an error gives the line's real place in
            // its log.
            ++number;
            // getline removes only the \n; a blank CRLF line would otherwise be "\r" and fail as a
            // line without a time.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::optional<std::int64_t> t = TimeOf(line);
            if (!t) {
                *error = "log " + std::to_string(log + 1) + ", line " + std::to_string(number) +
                         " has no time: " + line;
                return std::nullopt;
            }
            all.push_back({*t, std::move(line)});
        }
    }
    // The lines were added log by log, so stability alone settles ties.
    std::stable_sort(all.begin(), all.end(),
                     [](const Timed& a, const Timed& b) { return a.t < b.t; });
    std::vector<std::string> merged;
    merged.reserve(all.size());
    for (Timed& timed : all) merged.push_back(std::move(timed.line));
    return merged;
}

}  // namespace winharness
