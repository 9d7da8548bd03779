// The update region and the paint bracket: what of a window waits for WM_PAINT, and the
// painting of it.
#include "sim/device/api_call.h"
#include "sim/window/dialog_popup_events.h"
#include "sim/window/window_invalidation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_paint.h"
#include "sim/window/window_tree.h"

using namespace sim;

namespace {

DeviceWindow* WindowOrError(ApiCall& call, HWND handle) {
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

// Erases the windows of the calling thread in `window`'s tree that wait for it, each before
// its children.
void EraseTreeNow(ApiCall& call, HWND handle) {
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) return;
    if (window->tid == call.thread().tid) EraseNow(call, handle);
    for (HWND child : ChildrenFrontFirst(call.device(), handle)) EraseTreeNow(call, child);
}

// InvalidateRect without a window: every window, children included, is to be painted again,
// erased first, and the caller's own are erased at once.
void InvalidateEveryWindow(ApiCall& call) {
    Device& device = call.device();
    const std::vector<HWND> windows = Windows(device).ZOrderFrontFirst();
    for (HWND handle : windows) {
        if (DeviceWindow* window = Windows(device).Window(handle)) InvalidateTree(device, *window);
    }
    for (HWND handle : windows) EraseTreeNow(call, handle);
}

}  // namespace

HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    ApiCall call("BeginPaint");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return nullptr;
    if (WindowOrError(call, handle) == nullptr) return nullptr;
    if (paint == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return BeginWindowPaint(call, handle, paint);
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    ApiCall call("EndPaint");
    call.Detail(HandleText(handle));
    // Always nonzero, whatever became of the window.
    if (paint != nullptr) {
        EndWindowPaint(call, *paint);
        NotePaintEnded(call.device(), handle);
    }
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    ApiCall call("InvalidateRect");
    call.Detail(HandleText(handle) + ", " + RectText(rect) + ", " + std::to_string(erase));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    if (handle == nullptr) {
        InvalidateEveryWindow(call);
        return TRUE;
    }
    DeviceWindow* window = WindowOrError(call, handle);
    if (window == nullptr) return FALSE;
    Invalidate(call.device(), *window, rect, erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND handle, const RECT* rect) {
    ApiCall call("ValidateRect");
    call.Detail(HandleText(handle) + ", " + RectText(rect));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    DeviceWindow* window = WindowOrError(call, handle);
    if (window == nullptr) return FALSE;
    Validate(call.device(), *window, rect);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND handle, LPRECT rect, BOOL erase) {
    ApiCall call("GetUpdateRect");
    call.Detail(HandleText(handle) + ", " + std::to_string(erase));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    const DeviceWindow* window = WindowOrError(call, handle);
    if (window == nullptr) return FALSE;
    const ClipRect bounds = window->update.region.Bounds();
    const bool needsPaint = window->update.NeedsPaint();
    if (rect != nullptr) *rect = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    if (needsPaint && erase != FALSE) EraseNow(call, handle);
    return needsPaint ? TRUE : FALSE;
}
