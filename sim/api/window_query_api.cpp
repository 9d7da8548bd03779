// Questions about windows: whether one exists or shows, and its neighbours in the window order.
#include <algorithm>

#include "sim/device/api_call.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_tree.h"

using namespace sim;

namespace {

// The windows that share the window's place: the top-level windows front first, or the
// parent's children.
std::vector<HWND> SiblingsOf(const Device& device, const DeviceWindow& window) {
    if (window.IsTopLevel()) return Windows(device).ZOrderFrontFirst();
    return ChildrenFrontFirst(device, window.parent);
}

// The front child; the desktop's children are the top-level windows.
HWND FirstChildOf(const Device& device, HWND parent) {
    const std::vector<HWND> children = parent == Windows(device).HomeScreen()
                                           ? Windows(device).ZOrderFrontFirst()
                                           : ChildrenFrontFirst(device, parent);
    return children.empty() || children.front() == parent ? nullptr : children.front();
}

}  // namespace

BOOL WINAPI IsWindow(HWND handle) {
    ApiCall call("IsWindow");
    // Still a window while it handles its destroy messages.
    return Windows(call.device()).Window(handle) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND handle) {
    ApiCall call("IsWindowVisible");
    const Device& device = call.device();
    // Visible only while every window it lies in is visible too.
    for (std::size_t steps = 0; steps <= Windows(device).All().size(); ++steps) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr || !window->visible) return FALSE;
        if (window->IsTopLevel()) return TRUE;
        handle = window->parent;
    }
    return FALSE;
}

HWND WINAPI GetWindow(HWND handle, UINT command) {
    ApiCall call("GetWindow");
    call.Detail(HandleText(handle) + ", " + std::to_string(command));
    const Device& device = call.device();
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_OWNER) return window->IsTopLevel() ? window->owner : nullptr;
    if (command == GW_CHILD) return FirstChildOf(device, handle);
    if (command > GW_HWNDPREV) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::vector<HWND> siblings = SiblingsOf(device, *window);
    if (siblings.empty()) return nullptr;
    if (command == GW_HWNDFIRST) return siblings.front();
    if (command == GW_HWNDLAST) return siblings.back();
    auto found = std::find(siblings.begin(), siblings.end(), handle);
    if (found == siblings.end()) return nullptr;
    if (command == GW_HWNDNEXT) return found + 1 == siblings.end() ? nullptr : *(found + 1);
    return found == siblings.begin() ? nullptr : *(found - 1);
}
