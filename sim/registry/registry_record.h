#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The branches of these records' copies, moves, destructors and defaulted comparisons are
// the compiler's, inlined into each caller and counted there once more: none is a decision of
// this file. GCOVR_EXCL_BR_START

// A value as stored: its type and exactly the bytes it was given.
struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

struct RegistryNamedValue {
    std::u16string name;  // empty: the key's default value
    RegistryValue value;

    friend bool operator==(const RegistryNamedValue&, const RegistryNamedValue&) = default;
};

// One key with its values; the unit of the snapshot and of the registry file. The path is the
// stored spelling of each component, joined by backslashes, empty for the root key itself.
struct RegistryKeyRecord {
    std::uint32_t root = 0;
    std::u16string path;
    std::vector<RegistryNamedValue> values;

    friend bool operator==(const RegistryKeyRecord&, const RegistryKeyRecord&) = default;
};

// GCOVR_EXCL_BR_STOP

}  // namespace sim
