#include "sim/window/z_order.h"

#include <algorithm>
#include <set>

namespace sim {

namespace {

using Order = std::vector<HWND>;

bool IsTopmost(const WindowMap& windows, HWND handle) {
    const DeviceWindow* window = FindWindowIn(windows, handle);
    return window != nullptr && window->topmost;
}

std::size_t FrontOfBand(const WindowMap& windows, const Order& order, bool topmost) {
    if (topmost) return 0;
    std::size_t index = 0;
    while (index < order.size() && IsTopmost(windows, order[index])) ++index;
    return index;
}

HWND OwnerOf(const WindowMap& windows, HWND handle) {
    const DeviceWindow* window = FindWindowIn(windows, handle);
    return window == nullptr ? nullptr : window->owner;
}

HWND RootOwner(const WindowMap& windows, HWND handle) {
    // A chain longer than the window count is a loop: stop there.
    for (std::size_t steps = 0; steps <= windows.size(); ++steps) {
        HWND owner = OwnerOf(windows, handle);
        if (owner == nullptr || FindWindowIn(windows, owner) == nullptr) return handle;
        handle = owner;
    }
    return handle;
}

void AddOwnedTree(const WindowMap& windows, const Order& order, HWND owner,
                  std::set<HWND>& members) {
    if (!members.insert(owner).second) return;
    for (HWND handle : order) {
        if (OwnerOf(windows, handle) == owner) AddOwnedTree(windows, order, handle, members);
    }
}

// Front to back: each owned window, with what it owns, in front of its owner; windows of
// one owner in the order they have now.
void AppendInOrder(const WindowMap& windows, const Order& order, HWND owner,
                   const std::set<HWND>& members, Order& out) {
    for (HWND handle : order) {
        if (handle != owner && members.count(handle) != 0 && OwnerOf(windows, handle) == owner) {
            AppendInOrder(windows, order, handle, members, out);
        }
    }
    out.push_back(owner);
}

// Moves the window's group next to the window, in the group's order.
void GatherGroup(const WindowMap& windows, Order& order, HWND handle) {
    const HWND root = RootOwner(windows, handle);
    std::set<HWND> members;
    AddOwnedTree(windows, order, root, members);
    if (members.size() < 2) return;
    Order block;
    AppendInOrder(windows, order, root, members, block);
    std::size_t anchor = 0;
    for (HWND other : order) {
        if (other == handle) break;
        if (members.count(other) == 0) ++anchor;
    }
    std::erase_if(order, [&](HWND other) { return members.count(other) != 0; });
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(anchor), block.begin(), block.end());
}

void KeepTopmostInFront(const WindowMap& windows, Order& order) {
    std::stable_partition(order.begin(), order.end(),
                          [&](HWND handle) { return IsTopmost(windows, handle); });
}

}  // namespace

void ZOrder::InsertNew(const WindowMap& windows, HWND handle) {
    std::erase(order_, handle);
    const std::size_t index = FrontOfBand(windows, order_, IsTopmost(windows, handle));
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(index), handle);
}

bool ZOrder::Place(WindowMap& windows, HWND handle, HWND insertAfter) {
    DeviceWindow* window = FindWindowIn(windows, handle);
    if (window == nullptr || !window->IsTopLevel()) return false;
    const Order before = order_;
    const bool wasTopmost = window->topmost;
    const DeviceWindow* behind = nullptr;
    if (insertAfter == HWND_TOPMOST) {
        window->topmost = true;
    } else if (insertAfter == HWND_NOTOPMOST) {
        // A window that is not topmost stays where it is.
        if (!window->topmost) return false;
        window->topmost = false;
    } else if (insertAfter == HWND_BOTTOM) {
        window->topmost = false;
    } else if (insertAfter != HWND_TOP) {
        behind = FindWindowIn(windows, insertAfter);
        if (behind == nullptr || behind == window) return false;
        // Behind a window that is not topmost, a topmost window gives up being one.
        if (window->topmost && !behind->topmost) window->topmost = false;
    }
    std::erase(order_, handle);
    std::size_t index = FrontOfBand(windows, order_, window->topmost);
    if (insertAfter == HWND_BOTTOM) {
        index = order_.size();
    } else if (behind != nullptr) {
        auto found = std::find(order_.begin(), order_.end(), insertAfter);
        if (found != order_.end()) {
            index =
                std::max<std::size_t>(index, static_cast<std::size_t>(found - order_.begin()) + 1);
        }
    }
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(index), handle);
    GatherGroup(windows, order_, handle);
    KeepTopmostInFront(windows, order_);
    return order_ != before || window->topmost != wasTopmost;
}

void ZOrder::Remove(HWND handle) {
    std::erase(order_, handle);
}

}  // namespace sim
