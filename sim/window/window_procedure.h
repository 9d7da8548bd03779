// Calling window procedures: on the window's own thread directly, across threads through
// the target thread's queue of sent messages.
#pragma once

#include "sim/device/api_call.h"

namespace sim {

// Calls the procedure of a window of the calling thread, with the device lock released.
// Reports key and command messages to the event log as the window receives them.
LRESULT CallWindowProcedure(ApiCall& call, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// SendMessageW semantics: same thread calls at once; another thread's window waits for that
// thread to handle it, serving messages sent to the caller meanwhile.
LRESULT SendToWindow(ApiCall& call, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handles every message other threads have sent to the calling thread, and the calls of its
// hook procedures handed to it, in the order they came.
void ServeSentMessages(ApiCall& call);

// The message filter that takes only messages posted to the thread itself.
inline const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

// Takes the next message of the calling thread as GetMessageW / PeekMessageW do: a window
// filter takes the messages of the window and of the windows that lie in it.
bool NextMessage(ApiCall& call, MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove,
                 bool wait);

// Whether a message that the thread's current wait accepts is there (lock held).
bool HasMessage(Device& device, DeviceThread& thread);

// Destroys a window of the calling thread and the windows it owns, as DestroyWindow does.
void DestroyWindowTree(ApiCall& call, HWND window);

}  // namespace sim
