#include "sim/device/profile.h"

namespace sim {

std::optional<DeviceProfile> DeviceProfile::Named(std::string_view name) {
    // The larger screen has the denser pixels, so its system font takes more of them.
    if (name == "qvga") return DeviceProfile{"qvga", 240, 320, 27, 27, 16};
    if (name == "176x220") return DeviceProfile{"176x220", 176, 220, 20, 20, 12};
    return std::nullopt;
}

}  // namespace sim
