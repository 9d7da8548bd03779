// Tests of the timed popup: the program process set up as its main window's creation sets it
// up (instance, work-area metrics, pictures), and what the device shows of each popup.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "display/popup.h"
#include "sim/driver/driver.h"
#include "support/device_test.h"

namespace quorvel_test {

// On the device: what the main window's creation prepares for the popup.
void PrepareForPopups();

// Starts a process of the program's image that prepares for popups and then runs `body`.
std::uint32_t StartWithPopups(sim::Driver& device, std::function<void()> body);

// The popup's window while it shows: the one window of the dialog class.
std::optional<sim::WindowInfo> PopupWindow(const sim::Driver& device);

// When each timer thread the process started (the CreateThread calls) began, in order.
std::vector<std::uint32_t> TimerStarts(const sim::Driver& device, std::uint32_t pid);

}  // namespace quorvel_test
