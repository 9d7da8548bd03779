#include "sim/registry/registry_defaults.h"

#include "sim/registry/registry_status.h"

namespace sim {

namespace {

const RegistryDefault kDefaults[] = {
    // The keypad click is on out of the box: any text that is not empty means "click". The
    // text names the phone's built-in click rather than a sound file, so no file has to ship
    // with it; the stars keep it apart from any file name.
    {kRootCurrentUser, u"ControlPanel\\Sounds\\Keypress", u"Script", u"*default*"},
};

}  // namespace

std::span<const RegistryDefault> PhoneRegistryDefaults() {
    return kDefaults;
}

}  // namespace sim
