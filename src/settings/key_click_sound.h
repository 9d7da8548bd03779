// The keypad click sound: silenced while key translation is on, the user's own sound put back
// when it goes off. The sound is the registry value "Script" of "\ControlPanel\Sounds\Keypress"
// below HKEY_CURRENT_USER; the empty text is silence.
#pragma once

#include "platform.h"

// The user's click sound as the last successful save found it; empty until then.
extern WCHAR savedKeyClickScript[50];

// Copies the value into savedKeyClickScript. While the program holds the sound silenced the
// value is its own silence, so the earlier copy is kept.
void SaveKeyClickSound();
// Nonzero: writes the empty text. Zero: writes the saved copy back; when no save has
// succeeded there is nothing to put back and nothing is written.
void SetKeyClickSound(int silent);
