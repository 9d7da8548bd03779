// The merge of the event logs of a run on Wine, one file per process, each line a JSON object
// that begins with its "t", into one transcript. Plain C++: built for Windows into the driver,
// and on Linux for its test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winharness {

// The "t" that starts a line of an event log, or nullopt.
std::optional<std::int64_t> TimeOf(std::string_view line);

// The lines of every log, ordered by their "t"; lines of equal time keep their order within
// one log and the logs' order. Nullopt with *error naming a line that has no time.
std::optional<std::vector<std::string>> MergeByTime(const std::vector<std::string>& logs,
                                                    std::string* error);

}  // namespace winharness
