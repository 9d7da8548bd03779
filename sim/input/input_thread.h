// The device's input: the input thread takes each keypad event in FIFO order and runs it
// through the low-level hook chain, handing each hook call to the hook's own thread; it never
// runs program code itself. An event synthesized with keybd_event goes through the chain at
// once on the calling thread. What survives goes to the key's target window.
#pragma once

#include "platform.h"
#include "sim/hooks/hook_chain.h"

namespace sim {

DWORD RunInputThread();

// Runs one event through the hook chain and, unless a hook consumed it, delivers it.
void ProcessInputEvent(HookWaiter& waiter, const InputEvent& event);

}  // namespace sim
