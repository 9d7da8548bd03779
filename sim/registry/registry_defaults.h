// The registry a phone ships with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sim {

// A text value (REG_SZ) of the phone's own settings; its key is created with the value.
struct RegistryDefault {
    std::uint32_t root;
    std::u16string_view path;
    std::u16string_view name;
    std::u16string_view text;
};

// What a fresh device's registry holds (a state directory without a registry file). A registry
// file that exists is taken as it is, without these.
std::span<const RegistryDefault> PhoneRegistryDefaults();

}  // namespace sim
