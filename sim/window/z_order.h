// The order of the top-level windows, front first: topmost windows lead, and a window moved
// in the order takes its owner and owned windows with it, the owned ones in front.
#pragma once

#include <vector>

#include "sim/window/device_window.h"

namespace sim {

class ZOrder {
  public:
    const std::vector<HWND>& FrontFirst() const { return order_; }

    // A new top-level window goes to the front of its band (topmost or not) on its own.
    void InsertNew(const WindowMap& windows, HWND window);

    // Moves a top-level window as SetWindowPos's insertAfter says (HWND_TOP, HWND_BOTTOM,
    // HWND_TOPMOST, HWND_NOTOPMOST or a window to go behind), its topmost state with it;
    // false when the order and the window's topmost state stay as they were.
    bool Place(WindowMap& windows, HWND window, HWND insertAfter);

    void Remove(HWND window);

  private:
    std::vector<HWND> order_;
};

}  // namespace sim
