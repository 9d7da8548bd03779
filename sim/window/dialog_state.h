// What makes a window a dialog box: its dialog procedure, its dialog units and how its
// modal loop ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

namespace sim {

// Pixels per dialog unit, as the platform counts them: `x` per four horizontal units and `y`
// per eight vertical ones (the average character width and the height of the dialog's font).
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

struct DialogState {
    DLGPROC proc = nullptr;
    DialogBaseUnits units;
    // EndDialog has been called: the modal loop destroys the dialog and returns `result`.
    bool ended = false;
    INT_PTR result = 0;
    // The owner the modal loop disabled, until the dialog ends.
    HWND disabledOwner = nullptr;

    // The dialog as a popup for observers: what its first paint drew, and when it showed.
    bool shown = false;
    bool closed = false;
    std::uint32_t shownAt = 0;
    bool drewText = false;
    std::u16string text;  // the first line of text the first paint drew
    int picture = -1;     // the picture number of the first bitmap it drew (see GdiObject)
};

}  // namespace sim
