#include "sim/window/window_show.h"

#include <optional>
#include <vector>

#include "sim/text/event_names.h"
#include "sim/window/activation.h"
#include "sim/window/window_invalidation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_surface.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

// Records the window as shown or hidden: what shows now is to be painted, what no longer
// shows keeps nothing to paint.
void ShowState(Device& device, DeviceWindow& window, bool visible) {
    if (window.visible == visible) return;
    window.visible = visible;
    if (!device.Processes().IsSystem(window.pid)) {
        device.Emit(visible ? events::kWindowShow : events::kWindowHide,
                    {{"hwnd", HandleNumber(window.handle)}});
    }
    if (visible) InvalidateTree(device, window);
    if (!visible) DropUpdateTree(device, window);
    device.cpu.Changed();
}

// Each half is cut to 16 bits first, so a negative low value does not spill into the high half:
// 240 and 320 give 0x014000F0, -1 and 2 give 0x0002FFFF.
LPARAM PackPair(int low, int high) {
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(high)) << 16) |
                               static_cast<WORD>(low));
}

void SendSize(ApiCall& call, HWND handle) {
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return;
    SendToWindow(call, handle, WM_SIZE, SIZE_RESTORED,
                 PackPair(window->ClientWidth(), window->ClientHeight()));
}

void SendMove(ApiCall& call, HWND handle) {
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return;
    // Where the client area starts.
    SendToWindow(call, handle, WM_MOVE, 0,
                 PackPair(window->x + window->Border(), window->y + window->Border()));
}

void SendPendingSize(ApiCall& call, HWND handle) {
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr || !window->sizePending) return;
    // Cleared before sending, so that a procedure that hides and shows the window again from
    // WM_SIZE does not set off the pair a second time.
    window->sizePending = false;
    SendSize(call, handle);
    SendMove(call, handle);
}

void SendPositionChanged(ApiCall& call, HWND handle, HWND insertAfter, UINT flags) {
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return;
    WINDOWPOS changed = {handle,        insertAfter,    window->x, window->y,
                         window->width, window->height, flags};
    SendToWindow(call, handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
}

// False when the window went away while its procedure ran.
bool SendPositionChanging(ApiCall& call, WINDOWPOS& position) {
    // The procedure gets the caller's own structure and may edit it. PositionDeviceWindow reads
    // the edits back; showing, hiding, minimizing and restoring use only the answer whether the
    // window survived.
    SendToWindow(call, position.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    return Windows(call.device()).Window(position.hwnd) != nullptr;
}

bool Activates(const DeviceWindow& window) {
    return window.IsTopLevel() && !window.IsMenuBar();
}

// Where a shown child lies in its parent, or nothing for a window that covers no parent.
std::optional<ClipRect> PlaceInParent(const DeviceWindow& window) {
    if (window.IsTopLevel() || !window.visible) return std::nullopt;
    return ClipRect{window.x, window.y, window.x + window.width, window.y + window.height};
}

// What each child of a parent may draw into, before a change of their order.
struct SiblingRegion {
    HWND handle;
    RectRegion region;
};
std::vector<SiblingRegion> SiblingRegions(Device& device, const DeviceWindow& window) {
    std::vector<SiblingRegion> regions;
    if (window.IsTopLevel()) return regions;
    for (HWND handle : ChildrenFrontFirst(device, window.parent)) {
        if (DeviceWindow* sibling = Windows(device).Window(handle)) {
            regions.push_back({handle, DrawnRegion(device, *sibling)});
        }
    }
    return regions;
}

// A sibling that clips its siblings paints again what the new order no longer covers of it.
void InvalidateUncoveredSiblings(Device& device, const std::vector<SiblingRegion>& before) {
    for (const SiblingRegion& was : before) {
        DeviceWindow* sibling = Windows(device).Window(was.handle);
        if (sibling == nullptr) continue;
        RectRegion uncovered = DrawnRegion(device, *sibling);
        for (const ClipRect& rect : was.region.Rects()) uncovered.Subtract(rect);
        for (const ClipRect& rect : uncovered.Rects()) {
            const RECT area{rect.left, rect.top, rect.right, rect.bottom};
            Invalidate(device, *sibling, &area, true);
        }
    }
}

// The part of its parent that a child no longer covers is painted again.
void UncoverParent(Device& device, HWND handle, const std::optional<ClipRect>& before) {
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr || !before) return;
    // A child at x 10, y 20, sized 100 by 30, had the place 10, 20, 110, 50. Moved to x 15 its
    // place differs, and the whole old rectangle is handed on; once hidden it has no place, which
    // counts as a difference too.
    const std::optional<ClipRect> after = PlaceInParent(*window);
    if (after && after->left == before->left && after->top == before->top &&
        after->right == before->right && after->bottom == before->bottom) {
        return;
    }
    InvalidateUncovered(device, *window, *before);
}

// After a change of size only what the client area gained is to be painted, unless the class
// asks for the whole of it on a change of width (CS_HREDRAW) or height (CS_VREDRAW).
void InvalidateGrowth(Device& device, DeviceWindow& window, int oldWidth, int oldHeight) {
    const int width = window.ClientWidth();
    const int height = window.ClientHeight();
    const UINT style = window.windowClass.style;
    if (((style & CS_HREDRAW) != 0 && width != oldWidth) ||
        ((style & CS_VREDRAW) != 0 && height != oldHeight)) {
        Invalidate(device, window, nullptr, true);
        return;
    }
    if (width > oldWidth) {
        const RECT strip{oldWidth, 0, width, height};
        Invalidate(device, window, &strip, true);
    }
    if (height > oldHeight) {
        const RECT strip{0, oldHeight, width, height};
        Invalidate(device, window, &strip, true);
    }
}

void Show(ApiCall& call, HWND handle, bool activate, bool toFront) {
    Device& device = call.device();
    const bool child = !Windows(device).Window(handle)->IsTopLevel();
    // A child takes neither the foreground nor a new place in the z-order, whatever the caller
    // asked.
    activate = activate && !child;
    toFront = toFront && !child;
    SendToWindow(call, handle, WM_SHOWWINDOW, TRUE, 0);
    // The flags name what is not done: for a top-level window SW_SHOWNA gives SWP_NOACTIVATE
    // without SWP_NOZORDER, and SW_SHOWNOACTIVATE gives both.
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE) |
                       (toFront ? 0 : SWP_NOZORDER);
    WINDOWPOS position = {handle, HWND_TOP, 0, 0, 0, 0, flags};
    // WM_SHOWWINDOW may already have destroyed the window; checking first keeps a second send from
    // going to a dead handle, which would set the caller's last error.
    if (Windows(device).Window(handle) == nullptr || !SendPositionChanging(call, position)) return;
    if (toFront) Windows(device).PlaceWindow(handle, HWND_TOP);
    ShowState(device, *Windows(device).Window(handle), true);
    if (activate && Activates(*Windows(device).Window(handle)))
        MakeForeground(device, &call, handle);
    SendPositionChanged(call, handle, HWND_TOP, flags);
    SendPendingSize(call, handle);
}

void Hide(ApiCall& call, HWND handle) {
    Device& device = call.device();
    const bool child = !Windows(device).Window(handle)->IsTopLevel();
    SendToWindow(call, handle, WM_SHOWWINDOW, FALSE, 0);
    const UINT flags =
        SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW | (child ? SWP_NOZORDER | SWP_NOACTIVATE : 0);
    WINDOWPOS position = {handle, HWND_TOP, 0, 0, 0, 0, flags};
    if (Windows(device).Window(handle) == nullptr || !SendPositionChanging(call, position)) return;
    // Taken while the window still counts as visible; after ShowState, PlaceInParent returns
    // nothing and the parent would not be painted again.
    const std::optional<ClipRect> covered = PlaceInParent(*Windows(device).Window(handle));
    ShowState(device, *Windows(device).Window(handle), false);
    UncoverParent(device, handle, covered);
    SendPositionChanged(call, handle, HWND_TOP, flags);
    PassActivationFrom(device, &call, handle);
}

// The phone has no minimized state: a window is minimized by putting it behind the desktop.
void Minimize(ApiCall& call, HWND handle) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    if (!window->IsTopLevel()) return;
    const bool show = !window->visible;
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0);
    WINDOWPOS position = {handle, Windows(device).HomeScreen(), 0, 0, 0, 0, flags};
    if (!SendPositionChanging(call, position)) return;
    Windows(device).PlaceWindow(handle, Windows(device).HomeScreen());
    Windows(device).Window(handle)->minimized = true;
    if (show) ShowState(device, *Windows(device).Window(handle), true);
    SendPositionChanged(call, handle, Windows(device).HomeScreen(), flags);
    PassActivationFrom(device, &call, handle);
}

// A minimized window comes back in front, activated.
void Restore(ApiCall& call, HWND handle) {
    Device& device = call.device();
    // Cleared first, so that a procedure asking to show the window again during the messages below
    // does not start a second restore.
    Windows(device).Window(handle)->minimized = false;
    WINDOWPOS position = {handle, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE};
    if (!SendPositionChanging(call, position)) return;
    MakeForeground(device, &call, handle);
    SendPositionChanged(call, handle, HWND_TOP, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace

BOOL ShowDeviceWindow(ApiCall& call, HWND handle, int showCommand) {
    // Read before the switch, because the return value is the visibility before the call and the
    // window may not outlive the messages. The lookup is unchecked, so the caller must pass an
    // existing window.
    const bool wasVisible = Windows(call.device()).Window(handle)->visible;
    switch (showCommand) {
        case SW_HIDE:
            if (wasVisible) Hide(call, handle);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            Minimize(call, handle);
            break;
        // This and the next case leave a visible window alone and do not activate. SW_SHOWNA
        // brings a top-level window to the front, while SW_SHOWNOACTIVATE keeps its place in the
        // z-order.
        case SW_SHOWNA:
            if (!wasVisible) Show(call, handle, false, true);
            break;
        case SW_SHOWNOACTIVATE:
            if (!wasVisible) Show(call, handle, false, false);
            break;
        default:
            // A window already shown stays as it is, active or not, unless it is minimized.
            if (!wasVisible) {
                Show(call, handle, true, true);
            } else if (Windows(call.device()).Window(handle)->minimized) {
                Restore(call, handle);
            }
            break;
    }
    return wasVisible ? TRUE : FALSE;
}

void PositionDeviceWindow(ApiCall& call, HWND handle, HWND insertAfter, int x, int y, int cx,
                          int cy, UINT flags) {
    Device& device = call.device();
    WINDOWPOS position = {handle, insertAfter, x, y, cx, cy, flags};
    if (!SendPositionChanging(call, position)) return;
    DeviceWindow* window = Windows(device).Window(handle);
    flags = position.flags;
    const std::optional<ClipRect> covered = PlaceInParent(*window);
    const bool moved =
        (flags & SWP_NOMOVE) == 0 && (window->x != position.x || window->y != position.y);
    const bool sized = (flags & SWP_NOSIZE) == 0 &&
                       (window->width != position.cx || window->height != position.cy);
    const ClipRect before{window->x, window->y, window->x + window->width,
                          window->y + window->height};
    if (moved) {
        window->x = position.x;
        window->y = position.y;
    }
    if (sized) {
        const int oldWidth = window->ClientWidth();
        const int oldHeight = window->ClientHeight();
        window->width = position.cx;
        window->height = position.cy;
        // The surface of the new size, keeping what it showed.
        if (window->IsTopLevel()) SurfaceOf(*window);
        if ((flags & SWP_NOREDRAW) == 0) InvalidateGrowth(device, *window, oldWidth, oldHeight);
    }
    // A child's pixels lie in its top-level window's surface: they go along to the new place,
    // so that a moved child has nothing to paint.
    if (moved && !window->IsTopLevel()) {
        CarryChildPixels(device, *window, before);
    }
    // After window-create, the transcript's place of a window is true at every moment.
    if ((moved || sized) && !device.Processes().IsSystem(window->pid)) {
        device.Emit(events::kWindowPlace, {{"hwnd", HandleNumber(handle)},
                                           {"x", std::int64_t{window->x}},
                                           {"y", std::int64_t{window->y}},
                                           {"width", std::int64_t{window->width}},
                                           {"height", std::int64_t{window->height}}});
    }
    const std::vector<SiblingRegion> siblingsBefore = (flags & (SWP_NOZORDER | SWP_NOREDRAW)) == 0
                                                          ? SiblingRegions(device, *window)
                                                          : std::vector<SiblingRegion>{};
    const bool ordered =
        (flags & SWP_NOZORDER) == 0 &&
        (window->IsTopLevel() ? Windows(device).PlaceWindow(handle, position.hwndInsertAfter)
                              : PlaceChild(device, handle, position.hwndInsertAfter));
    if (ordered) InvalidateUncoveredSiblings(device, siblingsBefore);
    const bool show = (flags & SWP_SHOWWINDOW) != 0 && !window->visible;
    const bool hide = (flags & SWP_HIDEWINDOW) != 0 && window->visible;
    if (show || hide) ShowState(device, *window, show);
    if ((flags & SWP_NOREDRAW) == 0) UncoverParent(device, handle, covered);
    // A pass that changes nothing (a popup kept in front) wakes no waiter.
    if (moved || sized || ordered) device.cpu.Changed();
    const bool activate = (flags & SWP_NOACTIVATE) == 0 && Activates(*window) && window->visible &&
                          Windows(device).Foreground() != handle;
    if (activate) MakeForeground(device, &call, handle);
    // A child placed without SWP_NOACTIVATE hears that it is activated, changed or not.
    const bool childActivates =
        !window->IsTopLevel() && (flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) == 0;
    if (moved || sized || ordered || show || hide || activate) {
        const UINT changedFlags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE) |
                                  (ordered ? 0 : SWP_NOZORDER);
        SendPositionChanged(call, handle, position.hwndInsertAfter, changedFlags);
        if (hide) PassActivationFrom(device, &call, handle);
    }
    if (childActivates) SendToWindow(call, handle, WM_CHILDACTIVATE, 0, 0);
}

void HideForDestroy(ApiCall& call, HWND handle) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) return;
    if (window->visible) {
        const bool child = !window->IsTopLevel();
        // A top-level window gets no WM_SHOWWINDOW here, unlike in Hide.
        if (child) SendToWindow(call, handle, WM_SHOWWINDOW, FALSE, 0);
        const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW;
        WINDOWPOS position = {handle, HWND_TOP, 0, 0, 0, 0, flags};
        if (Windows(device).Window(handle) == nullptr || !SendPositionChanging(call, position))
            return;
        // Quietly: the transcript reports the destruction itself.
        const std::optional<ClipRect> covered = PlaceInParent(*Windows(device).Window(handle));
        Windows(device).Window(handle)->visible = false;
        UncoverParent(device, handle, covered);
        device.cpu.Changed();
        SendPositionChanged(call, handle, HWND_TOP, flags);
    }
    // Reached for a hidden window too, which may still hold the activation.
    PassActivationFrom(device, &call, handle);
}

void SendCreationSize(ApiCall& call, HWND handle) {
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return;
    // A window that is neither popup nor child hears its size and place only when Show first runs
    // for it; the others hear them at once.
    if ((window->style & (WS_POPUP | WS_CHILD)) == 0) {
        window->sizePending = true;
        return;
    }
    SendSize(call, handle);
    SendMove(call, handle);
}

// The flags in position decide only which messages go out; their values are the window's current
// place and size, with the move first.
void SendMoveAndSize(ApiCall& call, HWND handle, const WINDOWPOS& position) {
    if ((position.flags & SWP_NOMOVE) == 0) SendMove(call, handle);
    if ((position.flags & SWP_NOSIZE) == 0) SendSize(call, handle);
}

}  // namespace sim
