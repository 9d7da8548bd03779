// One line of a transcript read back: a JSON object whose values are strings and integers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace quorvel_test {

using FlatValue = std::variant<std::string, std::int64_t>;
using FlatObject = std::map<std::string, FlatValue>;

// Nullopt for a line that is not exactly one such object (nested values, floats, true, false
// and null are not transcript values).
std::optional<FlatObject> ParseFlatJsonObject(const std::string& line);

// A field's text or number, or "" and -1 when it is missing or of the other kind.
std::string TextOf(const FlatObject& object, const std::string& key);
std::int64_t IntOf(const FlatObject& object, const std::string& key);

}  // namespace quorvel_test
