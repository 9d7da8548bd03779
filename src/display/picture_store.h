// The pictures decoded from the program's resources at start-up, kept for the whole run.
// Index 0 is the info screen's banner; 1 to 3 are the popup's promotional pictures.
#pragma once

#include "platform.h"

inline constexpr LONG kPictureSlots = 4;

// Written only while the main window is created, before any other thread exists; read
// afterwards by the paints of both screens.
extern HBITMAP pictures[kPictureSlots];
extern LONG pictureCount;

// Decodes "JPG" resource `resourceId` (low 16 bits) into the next slot and returns the new
// count. A failed decode leaves the slot null and still takes it, so later pictures keep
// their indices. Loads beyond the table's slots are refused.
LONG LoadPicture(unsigned resourceId);
