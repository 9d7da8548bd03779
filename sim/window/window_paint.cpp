#include "sim/window/window_paint.h"

#include "sim/window/draw_target.h"
#include "sim/window/window_invalidation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_surface.h"
#include "sim/window/window_tree.h"

namespace sim {

namespace {

// Sends WM_ERASEBKGND; remembers an erase the window left undone.
void SendErase(ApiCall& call, HWND handle, HDC dc) {
    const LRESULT erased =
        SendToWindow(call, handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (DeviceWindow* window = Windows(call.device()).Window(handle)) {
        window->update.eraseLeftToWindow = erased == 0;
    }
}

// The update region as it shows now (the window may have moved or shrunk since).
RectRegion ShowingRegion(const Device& device, const DeviceWindow& window) {
    RectRegion region = window.update.region;
    region.IntersectWith(VisibleClientArea(device, window));
    return region;
}

}  // namespace

HDC BeginWindowPaint(ApiCall& call, HWND handle, PAINTSTRUCT* paint) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    const RectRegion region = ShowingRegion(device, *window);
    const bool erase = TakeUpdate(device, *window) && !region.IsEmpty();
    // The frame first, as WM_NCPAINT would: a child's border lies in the surface it shares.
    if (!region.IsEmpty()) DrawChildBorder(device, *window);
    HDC dc = device.GdiObjects().AddPaintDc(call.pid(), handle, region);
    if (erase) SendErase(call, handle, dc);
    BOOL leftToErase = FALSE;
    if (DeviceWindow* still = Windows(device).Window(handle)) {
        leftToErase = still->update.eraseLeftToWindow ? TRUE : FALSE;
        still->update.eraseLeftToWindow = false;
    }
    const ClipRect bounds = region.Bounds();
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->fErase = leftToErase;
    paint->rcPaint = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    return dc;
}

void EndWindowPaint(ApiCall& call, const PAINTSTRUCT& paint) {
    call.device().GdiObjects().EndPaintDc(paint.hdc);
}

void EraseNow(ApiCall& call, HWND handle) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr || !window->update.erase) return;
    const RectRegion region = ShowingRegion(device, *window);
    window->update.erase = false;
    if (region.IsEmpty()) return;
    HDC dc = device.GdiObjects().AddPaintDc(call.pid(), handle, region);
    SendErase(call, handle, dc);
    device.GdiObjects().EndPaintDc(dc);
}

void PaintTreeNow(ApiCall& call, HWND handle) {
    Device& device = call.device();
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) return;
    if (window->update.NeedsPaint() && ShowsOnScreen(device, *window)) {
        SendToWindow(call, handle, WM_PAINT, 0, 0);
    }
    // Children are visited even when this window needed no paint; one destroyed by an earlier
    // WM_PAINT fails the lookup and is skipped.
    for (HWND child : ChildrenFrontFirst(device, handle)) PaintTreeNow(call, child);
}

LRESULT EraseWithClassBrush(ApiCall& call, HWND handle, HDC dc) {
    Device& device = call.device();
    const DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr) return 0;
    const GdiObject* brush =
        device.GdiObjects().Find(window->windowClass.background, GdiKind::Brush);
    if (brush == nullptr) return 0;
    // The null brush erases nothing, and says it erased.
    if (brush->colour) {
        const ClipRect client{0, 0, window->ClientWidth(), window->ClientHeight()};
        const Rgb colour = *brush->colour;
        DrawThrough(device, dc, [&](Surface& surface) { surface.Fill(client, colour); });
    }
    return 1;
}

void PaintNothing(ApiCall& call, HWND handle) {
    if (Windows(call.device()).Window(handle) == nullptr) return;
    PAINTSTRUCT paint;
    BeginWindowPaint(call, handle, &paint);
    EndWindowPaint(call, paint);
}

}  // namespace sim
