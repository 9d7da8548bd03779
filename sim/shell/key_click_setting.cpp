#include "sim/shell/key_click_setting.h"

#include "platform.h"

namespace sim {

bool KeyClickSettingOn(const RegistryStore& registry) {
    const std::optional<RegistryValue> script = registry.GetValue(
        RegistryStore::RootKey(kRootCurrentUser), u"ControlPanel\\Sounds\\Keypress", u"Script");
    if (!script || (script->type != REG_SZ && script->type != REG_EXPAND_SZ)) return false;
    const std::vector<std::uint8_t>& data = script->data;
    return data.size() >= 2 && (data[0] != 0 || data[1] != 0);
}

}  // namespace sim
