// Which application the task manager's End in the window ends: the one in front.
#pragma once

#include <optional>
#include <string>

#include "sim/driver/driver.h"

namespace runner::window {

// The class of the top-level window in front, or of the window that owns it (a program's
// popup ends its program); nullopt while the Home screen is in front.
std::optional<std::string> FrontApplicationClass(const sim::Driver& device);

}  // namespace runner::window
