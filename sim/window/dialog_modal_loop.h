// A dialog box's modal loop, on the thread that called DialogBox.
#pragma once

#include "sim/api/api_call.h"

namespace sim {

// Gets and dispatches the calling thread's messages through the device's common retrieval
// (so sent messages are served meanwhile) until EndDialog ends the dialog, then destroys
// it. Gives the result EndDialog recorded, or -1 (ERROR_INVALID_WINDOW_HANDLE) when the
// dialog went without being ended. A dialog that is not visible is shown once the queue is
// first empty, as the platform's loop does.
INT_PTR RunModalLoop(ApiCall& call, HWND dialog);

// Wakes the modal loop of `dialog` after EndDialog from another thread. Lock held.
void WakeModalLoop(Device& device, const DeviceWindow& dialog);

}  // namespace sim
