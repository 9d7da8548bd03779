// Closing one application as the shell does it: WM_CLOSE to its window, then the time the
// platform gives a program to end; one that is still running then is ended.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "sim/device/device.h"

namespace sim {

// "Applications have eight seconds to close" (System Out of Memory Dialog Box).
inline constexpr std::uint32_t kCloseGraceMs = 8000;
// The exit code of a program the shell ended.
inline constexpr int kEndedExitCode = 1;

// Lock held, on a device thread of the shell (`self`), which waits meanwhile. Notes a `close`
// event, then a `close-outcome` of "closed" (it ended by itself in time) or "ended".
void CloseApplication(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& self,
                      HWND window);

// Lock held: posts `message` to `window`'s thread, as PostMessageW does.
void PostToApplication(Device& device, HWND window, UINT message);

}  // namespace sim
