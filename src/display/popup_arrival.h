// Whether the current popup's dialog has come. It normally comes at once; one that comes late
// (its resources on a slow storage card) is waited for a while, then given up: a dialog that
// comes after that ends itself at once, so that no popup is ever left without its end.
#pragma once

// ShowPopup, before it starts the timer.
void AwaitPopupDialog();
// The dialog procedure, at each of its messages: false once the popup has been given up.
bool NotePopupDialogCame();
bool PopupDialogCame();
bool PopupDialogGivenUp();
// True when the popup is given up now or was before: no dialog had come. False when it came.
bool GiveUpPopupDialog();
