// Colours of drawing: text colours and background mode, solid brushes and filled
// rectangles.
#include "sim/device/api_call.h"
#include "sim/window/draw_target.h"

using namespace sim;

namespace {

// Setters look up the device context, save the old value, store the new one and return the old, so
// a caller can restore it. Colours pass between COLORREF and the device's Rgb by their red, green
// and blue alone. A solid brush keeps such a colour, and FillRect finds it again through the brush
// handle. Refused arguments set the last error and return the call's failure value before anything
// is changed or drawn.
Rgb FromColorRef(COLORREF colour) {
    return MakeRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ToColorRef(Rgb colour) {
    return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

}  // namespace

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    ApiCall call("SetTextColor");
    GdiObject* context = call.device().GdiObjects().FindDc(dc);
    if (context == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    // Taken before the overwrite below. It is rebuilt from three channels, so its top byte is
    // zero: after setting 0x02FF0000 the next call returns 0x00FF0000.
    COLORREF previous = ToColorRef(context->textColour);
    context->textColour = FromColorRef(colour);
    return previous;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    ApiCall call("SetBkColor");
    GdiObject* context = call.device().GdiObjects().FindDc(dc);
    if (context == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    COLORREF previous = ToColorRef(context->textBackground);
    context->textBackground = FromColorRef(colour);
    return previous;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    ApiCall call("SetBkMode");
    // Checked before the context, so a bad mode on a bad handle reports ERROR_INVALID_PARAMETER.
    // The failure value 0 is neither TRANSPARENT (1) nor OPAQUE (2).
    if (mode != TRANSPARENT && mode != OPAQUE) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    GdiObject* context = call.device().GdiObjects().FindDc(dc);
    if (context == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int previous = context->opaqueText ? OPAQUE : TRANSPARENT;
    context->opaqueText = mode == OPAQUE;
    return previous;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    ApiCall call("CreateSolidBrush");
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    return call.device().GdiObjects().AddBrush(call.pid(), FromColorRef(colour));
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    ApiCall call("FillRect");
    Device& device = call.device();
    const GdiObject* fill = device.GdiObjects().Find(brush, GdiKind::Brush);
    if (!HasDrawTarget(device, dc) || rect == nullptr || fill == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The null brush fills nothing, and that succeeds.
    if (fill->colour) {
        const ClipRect area{rect->left, rect->top, rect->right, rect->bottom};
        const Rgb colour = *fill->colour;
        // The lambda holds `area` and `colour` by reference, so it must run before this block
        // ends.
        DrawThrough(device, dc, [&](Surface& surface) { surface.Fill(area, colour); });
    }
    return 1;
}
