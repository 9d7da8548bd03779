#include "settings/key_click_sound.h"

#include <atomic>
#include <cstring>

#include "settings/registry_access.h"

WCHAR savedKeyClickScript[kKeyClickScriptCapacity] = {};

namespace {

const WCHAR kKeypressPath[] = TEXT("\\ControlPanel\\Sounds\\Keypress");
const WCHAR kScriptName[] = TEXT("Script");
const WCHAR kSilence[] = TEXT("");

// What the saves so far found of the user's sound.
enum KeyClickCopy : LONG {
    kNothingSaved,  // no save has read it: the value was missing, or every read failed
    kSaved,         // savedKeyClickScript holds it
    kLeftAlone,     // the value holds a sound that the copy cannot hold: it is not ours to touch
};

// Shared by the main thread and the toggle thread, each read or written whole.
std::atomic<LONG> keyClickCopy{kNothingSaved};
std::atomic<bool> keyClickSilenced{false};  // the value holds the silence we wrote, not yet undone
std::atomic<bool> keyClickSilenceEnded{false};  // Exit has begun: the click is not silenced again

// A text of at most 49 characters and its terminator.
bool FitsTheCopy(DWORD type, DWORD size) {
    return type == REG_SZ && size <= sizeof(savedKeyClickScript);
}

// The user's sound is there and we hold no copy of it: neither silenced nor written over.
void LeaveAlone() {
    keyClickCopy.store(kLeftAlone);
    keyClickSilenced.store(false);
}

}  // namespace

void SaveKeyClickSound() {
    RegistryAccess registry;
    // One character more than the copy holds: a text that fills the copy without a terminator
    // of its own reads as 50 characters then, where it would read as 49, cut, and pass.
    WCHAR current[kKeyClickScriptCapacity + 1] = {};
    if (registry.GetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, current,
                                   kKeyClickScriptCapacity + 1)) {
        if (wcslen(current) >= kKeyClickScriptCapacity) {
            LeaveAlone();
            return;
        }
        // Our own silence is no sound of the user's: the copy made before it stays.
        if (current[0] == 0 && keyClickSilenced.load()) return;
        std::memcpy(savedKeyClickScript, current, sizeof(savedKeyClickScript));
        keyClickSilenced.store(false);
        keyClickCopy.store(kSaved);
        return;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (!registry.FindRegistryValue(HKEY_CURRENT_USER, kKeypressPath, kScriptName, &type, &size)) {
        // No sound at all: an earlier copy is still the user's sound, and silence loses nothing.
        if (keyClickCopy.load() == kLeftAlone) keyClickCopy.store(kNothingSaved);
        return;
    }
    // A text that fits but could not be read this time: the copy made before is still good.
    if (keyClickCopy.load() == kSaved && FitsTheCopy(type, size)) return;
    LeaveAlone();
}

void EndKeyClickSilence() {
    keyClickSilenceEnded.store(true);
}

void SetKeyClickSound(int silent) {
    const LONG copy = keyClickCopy.load();
    if (copy == kLeftAlone) return;
    if (silent != 0 && keyClickSilenceEnded.load()) return;
    // Nothing saved, nothing to put back: writing the empty copy would erase the user's sound.
    if (silent == 0 && copy != kSaved) return;
    RegistryAccess registry;
    const WCHAR* text = silent != 0 ? kSilence : savedKeyClickScript;
    // The user's sound is tried once more: after Exit nothing else would put it back. A
    // silence that failed loses nothing.
    const int attempts = silent != 0 ? 1 : 2;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (registry.SetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, text)) {
            keyClickSilenced.store(silent != 0);
            // Exit's restore may have been written while this silence was: it has the last word.
            if (silent != 0 && keyClickSilenceEnded.load()) SetKeyClickSound(0);
            return;
        }
    }
}
