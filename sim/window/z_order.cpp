#include "sim/window/z_order.h"

#include <algorithm>
#include <set>

namespace sim {

namespace {

bool IsTopmost(const Device& device, HWND handle) {
    const DeviceWindow* window = device.Window(handle);
    return window != nullptr && window->topmost;
}

std::size_t FrontOfBand(const Device& device, bool topmost) {
    if (topmost) return 0;
    std::size_t index = 0;
    while (index < device.zOrder.size() && IsTopmost(device, device.zOrder[index])) ++index;
    return index;
}

HWND OwnerOf(const Device& device, HWND handle) {
    const DeviceWindow* window = device.Window(handle);
    return window == nullptr ? nullptr : window->owner;
}

HWND RootOwner(const Device& device, HWND handle) {
    // A chain longer than the window count is a loop: stop there.
    for (std::size_t steps = 0; steps <= device.windows.size(); ++steps) {
        HWND owner = OwnerOf(device, handle);
        if (owner == nullptr || device.Window(owner) == nullptr) return handle;
        handle = owner;
    }
    return handle;
}

void AddOwnedTree(const Device& device, HWND owner, std::set<HWND>& members) {
    if (!members.insert(owner).second) return;
    for (HWND handle : device.zOrder) {
        if (OwnerOf(device, handle) == owner) AddOwnedTree(device, handle, members);
    }
}

// Front to back: each owned window, with what it owns, in front of its owner; windows of
// one owner in the order they have now.
void AppendInOrder(const Device& device, HWND owner, const std::set<HWND>& members,
                   std::vector<HWND>& out) {
    for (HWND handle : device.zOrder) {
        if (handle != owner && members.count(handle) != 0 && OwnerOf(device, handle) == owner) {
            AppendInOrder(device, handle, members, out);
        }
    }
    out.push_back(owner);
}

// Moves the window's group next to the window, in the group's order.
void GatherGroup(Device& device, HWND handle) {
    const HWND root = RootOwner(device, handle);
    std::set<HWND> members;
    AddOwnedTree(device, root, members);
    if (members.size() < 2) return;
    std::vector<HWND> block;
    AppendInOrder(device, root, members, block);
    std::size_t anchor = 0;
    for (HWND other : device.zOrder) {
        if (other == handle) break;
        if (members.count(other) == 0) ++anchor;
    }
    std::erase_if(device.zOrder, [&](HWND other) { return members.count(other) != 0; });
    device.zOrder.insert(device.zOrder.begin() + static_cast<std::ptrdiff_t>(anchor), block.begin(),
                         block.end());
}

void KeepTopmostInFront(Device& device) {
    std::stable_partition(device.zOrder.begin(), device.zOrder.end(),
                          [&](HWND handle) { return IsTopmost(device, handle); });
}

}  // namespace

void InsertNewWindow(Device& device, HWND handle) {
    std::erase(device.zOrder, handle);
    device.zOrder.insert(device.zOrder.begin() + static_cast<std::ptrdiff_t>(FrontOfBand(
                                                     device, IsTopmost(device, handle))),
                         handle);
}

bool PlaceWindow(Device& device, HWND handle, HWND insertAfter) {
    DeviceWindow* window = device.Window(handle);
    if (window == nullptr || !window->IsTopLevel()) return false;
    const std::vector<HWND> before = device.zOrder;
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
        behind = device.Window(insertAfter);
        if (behind == nullptr || behind == window) return false;
        // Behind a window that is not topmost, a topmost window gives up being one.
        if (window->topmost && !behind->topmost) window->topmost = false;
    }
    std::erase(device.zOrder, handle);
    std::size_t index = FrontOfBand(device, window->topmost);
    if (insertAfter == HWND_BOTTOM) {
        index = device.zOrder.size();
    } else if (behind != nullptr) {
        auto found = std::find(device.zOrder.begin(), device.zOrder.end(), insertAfter);
        if (found != device.zOrder.end()) {
            index = std::max<std::size_t>(
                index, static_cast<std::size_t>(found - device.zOrder.begin()) + 1);
        }
    }
    device.zOrder.insert(device.zOrder.begin() + static_cast<std::ptrdiff_t>(index), handle);
    GatherGroup(device, handle);
    KeepTopmostInFront(device);
    return device.zOrder != before || window->topmost != wasTopmost;
}

}  // namespace sim
