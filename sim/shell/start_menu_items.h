// The programs on the Start menu, in its order, and what choosing one does: the program starts,
// or comes to the front when it runs.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

namespace sim {

struct StartMenuItem {
    std::u16string label;
    std::string name;  // as the transcript gives it
};

// Quorvel, then Internet Explorer.
const std::vector<StartMenuItem>& StartMenuItems();

// Starts the item's program on the shell's thread. Quorvel starts a further copy, which
// brings a running one forward as a second start does; Internet Explorer goes through
// ShellExecuteEx, which brings the running browser forward. Lock not held.
void RunStartMenuItem(std::size_t index);

}  // namespace sim
