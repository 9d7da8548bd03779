#include "settings/key_click_sound.h"

#include <atomic>

#include "settings/registry_access.h"

WCHAR savedKeyClickScript[kKeyClickScriptCapacity] = {};

namespace {

const WCHAR kKeypressPath[] = TEXT("\\ControlPanel\\Sounds\\Keypress");
const WCHAR kScriptName[] = TEXT("Script");
const WCHAR kSilence[] = TEXT("");

// What the last save found of the user's sound.
enum KeyClickCopy : LONG {
    kNothingSaved,  // no save has copied it: the value was missing, or could not be read
    kSaved,         // savedKeyClickScript holds it
    kLeftAlone,     // the value holds a sound that the copy cannot hold: it is not ours to touch
};

// Whether the value holds the silence we wrote, not yet undone.
enum KeyClickSilence : LONG {
    kNotSilenced,
    kSilenced,
    // Raised before the silence is written, so that a save meanwhile never copies it as the
    // user's sound, nor takes the sound it read for a sign that the silence is gone.
    kSilencing,
};

// Shared by the main thread and the toggle threads, each read or written whole.
std::atomic<LONG> keyClickCopy{kNothingSaved};
std::atomic<LONG> keyClickSilence{kNotSilenced};
std::atomic<bool> keyClickSilenceEnded{false};  // Exit has begun: the click is not silenced again

bool HoldsOurSilence() {
    return keyClickSilence.load() != kNotSilenced;
}

// A save on a toggle thread may meet a restore on the main thread: the copy goes a whole
// character at a time. The compiler's atomics, since the web build's libc++ 13 has no
// std::atomic_ref.
void CopyText(WCHAR* to, const WCHAR* from) {
    for (DWORD i = 0; i < kKeyClickScriptCapacity; ++i) {
        __atomic_store_n(&to[i], __atomic_load_n(&from[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
    }
}

// A text of at most 49 characters and its terminator.
bool FitsTheCopy(DWORD type, DWORD size) {
    return type == REG_SZ && size <= sizeof(savedKeyClickScript);
}

// The user's sound is there and we hold no copy of it: neither silenced nor written over.
void LeaveAlone() {
    keyClickCopy.store(kLeftAlone);
    LONG silenced = kSilenced;
    keyClickSilence.compare_exchange_strong(silenced, kNotSilenced);
}

// Nothing to give back: a value that is missing is not created by a silence, and one that
// cannot be read is not silenced. Our own silence, once written, stays ours to undo.
void SaveNothing() {
    if (!HoldsOurSilence()) keyClickCopy.store(kNothingSaved);
}

bool WriteScript(const WCHAR* text) {
    RegistryAccess registry;
    return registry.SetRegistryString(HKEY_CURRENT_USER, kKeypressPath, kScriptName, text);
}

}  // namespace

void SaveKeyClickSound() {
    // Once Exit has begun nothing is silenced again, so nothing needs copying.
    if (keyClickSilenceEnded.load()) return;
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
        if (current[0] == 0 && HoldsOurSilence()) return;
        // A sound the user chose meanwhile is saved instead; our silence is no longer there.
        CopyText(savedKeyClickScript, current);
        keyClickCopy.store(kSaved);
        LONG silenced = kSilenced;
        keyClickSilence.compare_exchange_strong(silenced, kNotSilenced);
        return;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (!registry.FindRegistryValue(HKEY_CURRENT_USER, kKeypressPath, kScriptName, &type, &size) ||
        FitsTheCopy(type, size)) {
        SaveNothing();
        return;
    }
    LeaveAlone();
}

void EndKeyClickSilence() {
    keyClickSilenceEnded.store(true);
}

void SetKeyClickSound(int silent) {
    if (keyClickCopy.load() != kSaved) return;
    if (silent != 0) {
        if (keyClickSilenceEnded.load()) return;
        const LONG before = keyClickSilence.exchange(kSilencing);
        if (!WriteScript(kSilence)) {
            // A silence that failed loses nothing; one written before is still there.
            LONG silencing = kSilencing;
            keyClickSilence.compare_exchange_strong(
                silencing, before == kNotSilenced ? kNotSilenced : kSilenced);
            return;
        }
        LONG silencing = kSilencing;
        keyClickSilence.compare_exchange_strong(silencing, kSilenced);
        // Exit's restore may have been written while this silence was: it has the last word.
        if (keyClickSilenceEnded.load()) SetKeyClickSound(0);
        return;
    }
    WCHAR saved[kKeyClickScriptCapacity];
    CopyText(saved, savedKeyClickScript);
    // The user's sound is tried once more: after Exit nothing else would put it back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (WriteScript(saved)) {
            // A silence being written meanwhile lands after this and is ours again.
            LONG silenced = kSilenced;
            keyClickSilence.compare_exchange_strong(silenced, kNotSilenced);
            return;
        }
    }
}

void GiveBackKeyClickSound() {
    EndKeyClickSilence();
    if (HoldsOurSilence()) SetKeyClickSound(0);
}
