// The keypad click sound: silenced while key translation is on, the user's own sound put back
// when it goes off. The sound is the registry value "Script" of "\ControlPanel\Sounds\Keypress"
// below HKEY_CURRENT_USER; the empty text is silence.
#pragma once

#include "platform.h"

inline constexpr DWORD kKeyClickScriptCapacity = 50;

// The user's click sound as the last successful save found it; empty until then.
extern WCHAR savedKeyClickScript[kKeyClickScriptCapacity];

// Copies the value into savedKeyClickScript. While the program holds the sound silenced the
// value is its own silence, so the earlier copy is kept; so it is when a read fails by chance
// then. A value that is there but that the copy cannot hold (a text of 50 characters or more,
// another type than a text) is the user's sound all the same: it is left alone. So is a value
// that is missing or that cannot be read: nothing could be given back for it.
void SaveKeyClickSound();
// Nonzero: writes the empty text. Zero: writes the saved copy back. Only a sound that the last
// save copied is silenced or written back: one left alone is neither silenced nor written over.
void SetKeyClickSound(int silent);
// From Exit, before its restore: from then on nothing silences the click again (a toggle whose
// popup was showing, an Enable waiting for its own), and a silence written meanwhile is undone.
void EndKeyClickSilence();
// At the run's end, however it comes: the saved copy back if the value still holds the
// program's silence, and nothing silences it again.
void GiveBackKeyClickSound();
