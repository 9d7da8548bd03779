#include "sim/device/profile.h"

namespace sim {

std::optional<DeviceProfile> DeviceProfile::Named(std::string_view name) {
    if (name == "qvga") return DeviceProfile{"qvga", 240, 320, 27, 27};
    if (name == "176x220") return DeviceProfile{"176x220", 176, 220, 20, 20};
    return std::nullopt;
}

}  // namespace sim
