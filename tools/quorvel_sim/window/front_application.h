// Which application the task manager's End in the window ends: the one in front.
#pragma once

#include <optional>
#include <string>

#include "sim/driver/driver.h"

namespace runner::window {

// The class of the main window of the program in front (its first unowned top-level window,
// also while a popup of its own is in front); nullopt while the Home screen is in front.
std::optional<std::string> FrontApplicationClass(const sim::Driver& device);

}  // namespace runner::window
