// Running the low-level keyboard hook chain for one input event.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sim/device/device.h"

namespace sim {

// The chain as it stood when the event's traversal began, and where in it the traversal is.
struct HookTraversal {
    std::vector<std::shared_ptr<HookObject>> chain;
    std::size_t position = 0;
};

// Calls the hooks from `start` on until one answers without going on; with the lock
// released around each hook procedure. Gives the answer of the first hook called, or 0
// when no hook is left.
LRESULT CallHooksFrom(std::unique_lock<std::mutex>& lock, HookTraversal& traversal,
                      std::size_t start, int code, WPARAM wParam, LPARAM lParam);

// The traversal of the event the input thread is running hooks for, or null.
HookTraversal*& ActiveTraversal();

}  // namespace sim
