// The timed popup: a modal, topmost dialog across the screen's width with one of the three
// promotional pictures, a one-line message and the maker's address, which closes itself
// after 1500 ms. The thread that calls ShowPopup runs the dialog; a timer thread keeps it
// placed, in front and focused, and ends it.
#pragma once

#include <atomic>

#include "platform.h"

// Selectors of ShowPopup besides an explicit picture index (0 to 3).
inline constexpr LONG kNextPictureSelector = 255;
inline constexpr LONG kRandomPictureSelector = 254;

// Room for the message, its terminating zero included.
inline constexpr int kPopupTextCapacity = 50;

// The message of the current popup, drawn at every paint.
extern WCHAR popupText[kPopupTextCapacity];
// The index into `pictures` that the popup draws; 1 at start.
extern std::atomic<LONG> popupPicture;
// The position of the picture rotation; 1 at start.
extern std::atomic<LONG> popupRotation;
// The highest popup picture index.
extern const LONG highestPopupPicture;
// The popup dialog that last received a message; the timer thread and PlacePopup act on it.
extern std::atomic<HWND> popupDialog;

// Shows `text` (the first 49 characters) with the picture `selector` chooses and returns
// once the popup has closed. A popup asked for while another one shows waits until that one
// has closed, and is not shown when the thread's quit message comes meanwhile; on the thread
// whose popup is showing it is not shown at all.
void ShowPopup(LPCWSTR text, LONG selector);

// Posted by the timer to a popup whose end the platform keeps refusing: the dialog destroys
// itself, so that its thread's modal loop still returns.
inline constexpr UINT kPopupDestroyMessage = WM_APP + 1;

// The dialog procedure: sizes and places the popup at WM_INITDIALOG and paints it; answers 0
// for every message, so nothing but the timer ends it.
INT_PTR CALLBACK PopupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Keeps the popup placed for 1500 ms by the tick count, serving its own queue without
// waiting, then ends the popup.
DWORD WINAPI PopupTimerThread(LPVOID parameter);

// Puts popupDialog topmost across the screen, shows it and makes it the foreground window
// with the keyboard focus. Does nothing while there is no popup dialog.
void PlacePopup();

// A value from low to high inclusive, from the runtime's rand().
LONG RandomIndex(LONG low, LONG high);
