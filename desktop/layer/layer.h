// What the parts of the desktop layer ask of one another.
#pragma once

#include "platform_windows.h"

namespace desktop {

// The phone's work area: QUORVEL_WORK_AREA ("LEFT TOP RIGHT BOTTOM") when set, else the screen
// between a status bar and a soft-key bar, 27 pixels each on the 240 x 320 phone and 20 on a
// smaller one.
RECT PhoneWorkArea();

// Watches the calling thread's messages (once per thread): key messages are logged, the soft
// keys go to the soft-key bar of the window in front, and bars follow their owners.
void WatchThread();

// The soft-key bar of `window` or of a window that owns it; null when there is none.
HWND SoftKeyBarOf(HWND window);
// Shows or hides the bar of `owner` as the owner is now.
void FollowOwner(HWND owner);

// A dialog initialised with SHInitDialog becomes a popup of the event log.
void WatchPopup(HWND dialog);
void NoteDrawnText(HDC dc, const WCHAR* text, int length);
void NoteDrawnPicture(HDC target, HDC source);

// The number of a picture that SHLoadImageFile or SHLoadImageResource made, counted from 0 in
// the order they were made; -1 for any other bitmap.
int PictureNumber(HBITMAP bitmap);

}  // namespace desktop
