// A dialog box's modal loop, on the thread that called DialogBox.
#pragma once

#include "sim/device/api_call.h"
#include "sim/window/device_window.h"

namespace sim {

// Gets and dispatches the calling thread's messages through the device's common retrieval
// (so sent messages are served meanwhile) until EndDialog ends the dialog, then destroys
// it. Gives the result EndDialog recorded; a quit message taken in the loop ends the dialog
// with IDOK and is posted again for the thread's own loop; a dialog destroyed inside its loop
// gives 0. Escape and Enter for the dialog become its IDCANCEL and IDOK commands. A dialog
// that is not visible is shown once the queue is first empty, as the platform's loop does.
INT_PTR RunModalLoop(ApiCall& call, HWND dialog);

// Wakes the modal loop of `dialog` after EndDialog from another thread. Lock held.
void WakeModalLoop(Device& device, const DeviceWindow& dialog);

// The owner of a modal dialog is disabled while its loop runs, and enabled again when the
// dialog ends.
void DisableOwner(ApiCall& call, HWND dialog);
void EnableOwner(ApiCall& call, DialogState& state);

}  // namespace sim
