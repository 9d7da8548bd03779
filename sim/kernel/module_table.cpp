#include "sim/kernel/module_table.h"

#include <string>

#include "sim/text/unicode_text.h"

namespace sim {

void ModuleTable::Add(DeviceModule module) {
    const HMODULE handle = module.handle;
    modules_[handle] = std::move(module);
}

DeviceModule* ModuleTable::Find(HMODULE handle) {
    auto it = modules_.find(handle);
    return it == modules_.end() ? nullptr : &it->second;
}

const DeviceModule* ModuleTable::Find(HMODULE handle) const {
    auto it = modules_.find(handle);
    return it == modules_.end() ? nullptr : &it->second;
}

HMODULE ModuleTable::Named(std::u16string_view name) const {
    const std::u16string library = std::u16string(name) + u".dll";
    for (const auto& [handle, module] : modules_) {
        if (EqualsIgnoringCase(module.name, name) || EqualsIgnoringCase(module.name, library)) {
            return handle;
        }
    }
    return nullptr;
}

}  // namespace sim
