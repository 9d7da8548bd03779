// One popup at a time: the popup's globals exist once. A popup is held by its ShowPopup and
// by its timer thread until each of them is done with it.
#pragma once

// Waits, serving the calling thread's messages, until no popup is held, then holds it for
// the caller and its timer. False, holding nothing, when the wait took the thread's quit
// message (posted again): the run is ending, and no popup is to show.
bool EnterPopup();
// Called once by ShowPopup and once for its timer thread.
void LeavePopup();
