// A dialog box as observers see it, a popup: "popup-show" once its first paint has ended,
// with the first line of text and the first picture that paint drew; "popup-close" when it
// is ended or destroyed, with how long it was on screen. Lock held for all of these.
#pragma once

#include <string_view>

#include "sim/device/device.h"

namespace sim {

// Drawing into a paint DC: noted while the dialog it paints has not been shown yet.
void NoteDrawnText(Device& device, HDC dc, std::u16string_view text);
void NoteDrawnPicture(Device& device, HDC destination, HDC source);

// A paint of `window` has ended.
void NotePaintEnded(Device& device, HWND window);

// The dialog has left the screen.
void NoteDialogClosed(Device& device, HWND window);

}  // namespace sim
