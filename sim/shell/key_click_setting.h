// The keypad click setting as the shell reads it from the registry.
#pragma once

#include "sim/registry/registry_store.h"

namespace sim {

// "Script" of "\ControlPanel\Sounds\Keypress" below HKEY_CURRENT_USER: a text that is not empty
// turns the clicks on; the empty text, a missing value or a value that is no text is silence.
bool KeyClickSettingOn(const RegistryStore& registry);

}  // namespace sim
