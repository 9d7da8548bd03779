// The modules loaded on the phone, by handle: the program's image, the device's own programs
// and the system library. Loaded at boot; lock held.
#pragma once

#include <map>
#include <string_view>

#include "platform.h"
#include "sim/kernel/device_module.h"

namespace sim {

class ModuleTable {
  public:
    // Under its own handle.
    void Add(DeviceModule module);
    // Null for a handle that is no module's.
    DeviceModule* Find(HMODULE handle);
    const DeviceModule* Find(HMODULE handle) const;
    // The module whose file name is `name`, or `name` with ".dll", without regard to case, as
    // LoadLibraryW and GetModuleHandleW take a name; null when none is.
    HMODULE Named(std::u16string_view name) const;

  private:
    std::map<HMODULE, DeviceModule> modules_;
};

}  // namespace sim
