#include "settings/key_click_sound.h"

#include "settings/registry_access.h"

WCHAR savedKeyClickScript[50] = {};

namespace {

const WCHAR kKeypressPath[] = TEXT("\\ControlPanel\\Sounds\\Keypress");
const WCHAR kScriptName[] = TEXT("Script");
const WCHAR kSilence[] = TEXT("");

// Shared by the main thread and the toggle thread, each read or written whole. (The compiler's
// atomics: <atomic> brings in the host's C headers, which clash with the device runtime's.)
LONG keyClickScriptSaved = 0;  // the last save succeeded: savedKeyClickScript is the user's
LONG keyClickSilenced = 0;     // the value holds the silence that we wrote and have not undone

LONG ReadWord(const LONG& word) {
    return __atomic_load_n(&word, __ATOMIC_SEQ_CST);
}

void WriteWord(LONG& word, LONG value) {
    __atomic_store_n(&word, value, __ATOMIC_SEQ_CST);
}

}  // namespace

void SaveKeyClickSound() {
    // Our own silence is no sound of the user's: the copy made before it stays.
    if (ReadWord(keyClickSilenced) != 0) return;
    RegistryAccess registry;
    const bool saved = registry.GetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName,
                                                  savedKeyClickScript, 50);
    WriteWord(keyClickScriptSaved, saved ? 1 : 0);
}

void SetKeyClickSound(int silent) {
    // Nothing saved, nothing to put back: writing the empty copy would erase the user's sound.
    if (silent == 0 && ReadWord(keyClickScriptSaved) == 0) return;
    RegistryAccess registry;
    const WCHAR* text = silent != 0 ? kSilence : savedKeyClickScript;
    if (registry.SetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, text)) {
        WriteWord(keyClickSilenced, silent != 0 ? 1 : 0);
    }
}
