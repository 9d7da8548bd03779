// The keypad click sound: silenced while key translation is on, the user's own sound put back
// when it goes off. The sound is the registry value "Script" of "\ControlPanel\Sounds\Keypress"
// below HKEY_CURRENT_USER; the empty text is silence.
#pragma once

#include "platform.h"

inline constexpr DWORD kKeyClickScriptCapacity = 50;

// The user's click sound as the last successful save found it; empty until then.
extern WCHAR savedKeyClickScript[kKeyClickScriptCapacity];

// Copies the value into savedKeyClickScript. While the program holds the sound silenced the
// value is its own silence, so the earlier copy is kept; so it is when a read fails by chance.
// A value that is there but that the copy cannot hold (a text of 50 characters or more,
// another type than a text) is the user's sound all the same: from then on it is left alone.
void SaveKeyClickSound();
// Nonzero: writes the empty text. Zero: writes the saved copy back; when no save has read the
// user's sound there is nothing to put back and nothing is written. A sound left alone is
// neither silenced nor written over.
void SetKeyClickSound(int silent);
// From Exit, before its restore: from then on nothing silences the click again (a toggle whose
// popup was showing, an Enable waiting for its own), and a silence written meanwhile is undone.
void EndKeyClickSilence();
