// Drawing operations. The paint bracket validates the window; drawing itself comes with the
// device's screen.
#include "sim/api/api_call.h"

using namespace sim;

namespace {

// Stock objects are fixed handles that DeleteObject never frees.
constexpr std::uintptr_t kStockObjectBase = 0x7F000000;
constexpr int kStockObjectCount = 18;
constexpr std::uintptr_t kPaintDcBase = 0x7E000000;

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
    ApiCall call("GetStockObject");
    call.Detail(std::to_string(object));
    if (object < 0 || object >= kStockObjectCount) return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockObjectBase + static_cast<std::uintptr_t>(object) * 4);
}

HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    ApiCall call("BeginPaint");
    DeviceWindow* window = call.device().Window(handle);
    if (window == nullptr || paint == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(kPaintDcBase + reinterpret_cast<std::uintptr_t>(handle));
    paint->fErase = window->eraseOnPaint ? TRUE : FALSE;
    paint->rcPaint = RECT{0, 0, window->width, window->height};
    window->needsPaint = false;
    window->eraseOnPaint = false;
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    ApiCall call("EndPaint");
    if (call.device().Window(handle) == nullptr || paint == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT*, BOOL erase) {
    ApiCall call("InvalidateRect");
    DeviceWindow* window = call.device().Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    window->needsPaint = true;
    if (erase) window->eraseOnPaint = true;
    call.device().changed.notify_all();
    return TRUE;
}
