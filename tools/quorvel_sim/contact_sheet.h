// The contact sheet: every stage's screenshot side by side, each captioned, in one picture.
#pragma once

#include <string>
#include <vector>

#include "sim/gdi/surface.h"

namespace runner {

struct SheetPicture {
    sim::Surface shot;
    std::string caption;  // ASCII
};

// Rows of up to `columns` pictures, in order, each framed and captioned below.
sim::Surface ContactSheet(const std::vector<SheetPicture>& pictures, int columns = 6);

}  // namespace runner
