// The device's input thread: takes each keypad or synthesized event in FIFO order, runs the
// low-level hook chain, then delivers what survives to the foreground window's thread.
#pragma once

#include "platform.h"

namespace sim {

DWORD RunInputThread();

}  // namespace sim
