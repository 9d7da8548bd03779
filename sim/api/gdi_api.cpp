// Drawing operations on the device's table of drawing objects: stock objects, the paint
// bracket, memory drawing contexts, selection, block copies and deletion.
#include "sim/api/api_call.h"
#include "sim/api/draw_target.h"
#include "sim/screen/window_surface.h"
#include "sim/window/dialog_popup_events.h"

using namespace sim;

namespace {

std::string RectText(const RECT& rect) {
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "}";
}

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
    ApiCall call("GetStockObject");
    call.Detail(std::to_string(object));
    if (call.Failed(ERROR_INVALID_PARAMETER)) return nullptr;
    HGDIOBJ stock = call.device().gdi.Stock(object);
    if (stock == nullptr) call.SetLastError(ERROR_INVALID_PARAMETER);
    return stock;
}

HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    ApiCall call("BeginPaint");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return nullptr;
    Device& device = call.device();
    DeviceWindow* window = device.Window(handle);
    if (window == nullptr || paint == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The class brush erases first; the null brush erases nothing, and a class without a
    // brush leaves the erasing to the window (fErase).
    BOOL leftToErase = FALSE;
    if (window->eraseOnPaint) {
        const GdiObject* brush = device.gdi.Find(window->windowClass.background, GdiKind::Brush);
        if (brush == nullptr) {
            leftToErase = TRUE;
        } else if (brush->colour) {
            Surface& surface = SurfaceOf(*window);
            surface.Fill(surface.Bounds(), *brush->colour);
        }
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = device.gdi.AddPaintDc(call.pid(), handle);
    paint->fErase = leftToErase;
    paint->rcPaint = RECT{0, 0, window->width, window->height};
    window->needsPaint = false;
    window->eraseOnPaint = false;
    device.changed.notify_all();
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    ApiCall call("EndPaint");
    call.Detail(HandleText(handle));
    if (paint != nullptr) {
        call.device().gdi.EndPaintDc(paint->hdc);
        NotePaintEnded(call.device(), handle);
    }
    if (call.device().Window(handle) == nullptr || paint == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    ApiCall call("InvalidateRect");
    call.Detail(HandleText(handle) + ", " + (rect == nullptr ? "NULL" : RectText(*rect)) + ", " +
                std::to_string(erase));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    DeviceWindow* window = call.device().Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update region is the whole window, whatever part was named.
    window->needsPaint = true;
    if (erase) window->eraseOnPaint = true;
    call.device().changed.notify_all();
    return TRUE;
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
    ApiCall call("CreateCompatibleDC");
    call.Detail(HandleText(dc));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    Device& device = call.device();
    // Null means compatible with the screen.
    if (dc != nullptr && device.gdi.FindDc(dc) == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return device.gdi.AddMemoryDc(call.pid());
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    ApiCall call("SelectObject");
    call.Detail(HandleText(dc) + ", " + HandleText(object));
    if (call.Failed(ERROR_INVALID_HANDLE)) return nullptr;
    DWORD error = ERROR_SUCCESS;
    HGDIOBJ previous = call.device().gdi.Select(dc, object, &error);
    if (previous == nullptr) call.SetLastError(error);
    return previous;
}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
    ApiCall call("BitBlt");
    call.Detail(HandleText(destination) + ", " + std::to_string(x) + ", " + std::to_string(y) +
                ", " + std::to_string(width) + ", " + std::to_string(height) + ", " +
                HandleText(source) + ", " + std::to_string(sourceX) + ", " +
                std::to_string(sourceY) + ", " +
                HandleText(reinterpret_cast<void*>(std::uintptr_t{rop})));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    Device& device = call.device();
    Surface* to = DrawTargetOf(device, destination);
    Surface* from = DrawTargetOf(device, source);
    if (to == nullptr || from == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (rop != SRCCOPY) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only where both the source and the destination have pixels; the rest stays.
    Blit(*to, x, y, width, height, *from, sourceX, sourceY);
    NoteDrawnPicture(device, destination, source);
    return TRUE;
}

BOOL WINAPI DeleteDC(HDC dc) {
    ApiCall call("DeleteDC");
    call.Detail(HandleText(dc));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    DWORD error = ERROR_SUCCESS;
    if (!call.device().gdi.DeleteDc(dc, &error)) {
        call.SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    ApiCall call("DeleteObject");
    call.Detail(HandleText(object));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    DWORD error = ERROR_SUCCESS;
    if (!call.device().gdi.DeleteObject(object, &error)) {
        // An object still selected into a DC fails without an error code.
        if (error != ERROR_SUCCESS) call.SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
