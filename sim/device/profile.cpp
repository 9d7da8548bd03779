#include "sim/device/profile.h"

#include <array>

namespace sim {

namespace {

// The bars are laid out in the screen's logical units: 20 pixels at 96 DPI (the 176 x 220
// phone), 27 at 131 DPI (every other shape here). The denser screens' system font takes more
// pixels too.
const std::array<DeviceProfile, 4> kProfiles = {{
    {"qvga", 240, 320, 27, 27, 16},
    {"176x220", 176, 220, 20, 20, 12},
    {"240x240", 240, 240, 27, 27, 16},
    {"320x240", 320, 240, 27, 27, 16},
}};

}  // namespace

std::optional<DeviceProfile> DeviceProfile::Named(std::string_view name) {
    for (const DeviceProfile& profile : kProfiles) {
        if (profile.name == name) return profile;
    }
    return std::nullopt;
}

std::vector<std::string> DeviceProfile::Names() {
    std::vector<std::string> names;
    for (const DeviceProfile& profile : kProfiles) names.push_back(profile.name);
    return names;
}

std::string DeviceProfile::NamesInWords() {
    std::string words;
    for (std::size_t i = 0; i < kProfiles.size(); ++i) {
        if (i > 0) words += i + 1 == kProfiles.size() ? " or " : ", ";
        words += kProfiles[i].name;
    }
    return words;
}

}  // namespace sim
