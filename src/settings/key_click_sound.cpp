#include "settings/key_click_sound.h"

#include <atomic>
#include <cstring>

#include "settings/registry_access.h"

WCHAR savedKeyClickScript[50] = {};

namespace {

const WCHAR kKeypressPath[] = TEXT("\\ControlPanel\\Sounds\\Keypress");
const WCHAR kScriptName[] = TEXT("Script");
const WCHAR kSilence[] = TEXT("");

// Shared by the main thread and the toggle thread, each read or written whole.
std::atomic<bool> keyClickScriptSaved{false};  // the last save succeeded: the copy is the user's
std::atomic<bool> keyClickSilenced{false};  // the value holds the silence we wrote, not yet undone

}  // namespace

void SaveKeyClickSound() {
    RegistryAccess registry;
    WCHAR current[50] = {};
    const bool read =
        registry.GetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, current, 50);
    // Our own silence is no sound of the user's: the copy made before it stays.
    if (read && current[0] == 0 && keyClickSilenced.load()) return;
    if (read) std::memcpy(savedKeyClickScript, current, sizeof(current));
    keyClickScriptSaved.store(read);
}

void SetKeyClickSound(int silent) {
    // Nothing saved, nothing to put back: writing the empty copy would erase the user's sound.
    if (silent == 0 && !keyClickScriptSaved.load()) return;
    RegistryAccess registry;
    const WCHAR* text = silent != 0 ? kSilence : savedKeyClickScript;
    if (registry.SetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, text)) {
        keyClickSilenced.store(silent != 0);
    }
}
