// Drawing operations on the device's table of drawing objects: stock objects, memory and
// window drawing contexts, selection, block copies, reading pixels and deletion.
#include "sim/device/api_call.h"
#include "sim/screen/pixel_through.h"
#include "sim/window/dialog_popup_events.h"
#include "sim/window/draw_target.h"
#include "sim/window/window_manager.h"

using namespace sim;

namespace {

// Whether `dc` draws into a bitmap of one bit a pixel.
bool IsMonochrome(Device& device, HDC dc) {
    const GdiObject* context = device.GdiObjects().FindDc(dc);
    if (context == nullptr || context->DrawsIntoWindow()) return false;
    const GdiObject* bitmap = device.GdiObjects().Find(context->bitmap, GdiKind::Bitmap);
    return bitmap != nullptr && bitmap->monochrome;
}

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
    ApiCall call("GetStockObject");
    call.Detail(std::to_string(object));
    if (call.Failed(ERROR_INVALID_PARAMETER)) return nullptr;
    HGDIOBJ stock = call.device().GdiObjects().Stock(object);
    if (stock == nullptr) call.SetLastError(ERROR_INVALID_PARAMETER);
    return stock;
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
    ApiCall call("CreateCompatibleDC");
    call.Detail(HandleText(dc));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    Device& device = call.device();
    // Null means compatible with the screen.
    if (dc != nullptr && device.GdiObjects().FindDc(dc) == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return device.GdiObjects().AddMemoryDc(call.pid());
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    ApiCall call("SelectObject");
    call.Detail(HandleText(dc) + ", " + HandleText(object));
    if (call.Failed(ERROR_INVALID_HANDLE)) return nullptr;
    DWORD error = ERROR_SUCCESS;
    HGDIOBJ previous = call.device().GdiObjects().Select(dc, object, &error);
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
    const RasterOperation operation{static_cast<std::uint8_t>(rop >> 16)};
    Surface sourceCopy;
    const Surface* from =
        operation.UsesSource() ? SourcePixels(device, source, sourceCopy) : nullptr;
    if (!HasDrawTarget(device, destination) || (operation.UsesSource() && from == nullptr)) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Between a colour DC and a monochrome bitmap the source's pixels change on the way.
    const bool toMonochrome = IsMonochrome(device, destination);
    Surface converted;
    if (from != nullptr && IsMonochrome(device, source) != toMonochrome) {
        converted = *from;
        const GdiObject& to = *device.GdiObjects().FindDc(destination);
        const GdiObject& of = *device.GdiObjects().FindDc(source);
        for (int row = 0; row < converted.Height(); ++row) {
            for (Rgb& pixel : converted.Row(row)) {
                // Black is the destination's text colour, white its background; the other way,
                // white is what has the source's background colour.
                pixel = toMonochrome ? (pixel == of.textBackground ? kWhite : kBlack)
                                     : (pixel == kBlack ? to.textColour : to.textBackground);
            }
        }
        from = &converted;
    }
    if (operation.code == RasterOperation{}.code) {
        // Only where both the source and the destination have pixels; the rest stays.
        DrawThrough(device, destination,
                    [&](Surface& to) { Blit(to, x, y, width, height, *from, sourceX, sourceY); });
    } else {
        Rgb pattern = kBlack;
        if (operation.UsesPattern()) {
            const GdiObject* brush = device.GdiObjects().Find(
                device.GdiObjects().FindDc(destination)->brush, GdiKind::Brush);
            // The null brush paints nothing.
            if (brush == nullptr || !brush->colour) return TRUE;
            pattern = *brush->colour;
            if (toMonochrome) pattern = pattern == kWhite ? kWhite : kBlack;
        }
        DrawThrough(device, destination, [&](Surface& to) {
            RasterBlit(to, x, y, width, height, from, sourceX, sourceY, operation, pattern);
        });
    }
    if (from != nullptr) NoteDrawnPicture(device, destination, source);
    return TRUE;
}

HDC WINAPI GetDC(HWND handle) {
    ApiCall call("GetDC");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return nullptr;
    Device& device = call.device();
    // Null: a DC of the whole screen.
    if (handle != nullptr && Windows(device).Window(handle) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return device.GdiObjects().AddWindowDc(call.pid(), handle);
}

int WINAPI ReleaseDC(HWND handle, HDC dc) {
    ApiCall call("ReleaseDC");
    call.Detail(HandleText(handle) + ", " + HandleText(dc));
    Device& device = call.device();
    if (device.GdiObjects().ReleaseWindowDc(dc)) return 1;
    // A paint DC stays until EndPaint.
    const GdiObject* object = device.GdiObjects().FindDc(dc);
    return object != nullptr && object->kind == GdiKind::PaintDc ? 1 : 0;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    ApiCall call("GetPixel");
    call.Detail(HandleText(dc) + ", " + std::to_string(x) + ", " + std::to_string(y));
    if (call.Failed(ERROR_INVALID_HANDLE)) return CLR_INVALID;
    std::optional<Rgb> pixel = PixelThrough(call.device(), dc, x, y);
    if (!pixel) return CLR_INVALID;
    return RGB(RedOf(*pixel), GreenOf(*pixel), BlueOf(*pixel));
}

BOOL WINAPI DeleteDC(HDC dc) {
    ApiCall call("DeleteDC");
    call.Detail(HandleText(dc));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    DWORD error = ERROR_SUCCESS;
    if (!call.device().GdiObjects().DeleteDc(dc, &error)) {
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
    if (!call.device().GdiObjects().DeleteObject(object, &error)) {
        // An object still selected into a DC fails without an error code.
        if (error != ERROR_SUCCESS) call.SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
