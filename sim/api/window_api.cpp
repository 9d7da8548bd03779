// Window manager operations: classes, creation, showing, placing, the window search.
#include "sim/device/api_call.h"
#include "sim/window/window_creation.h"
#include "sim/window/window_enable.h"
#include "sim/window/window_invalidation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_paint.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_show.h"
#include "sim/window/window_tree.h"

using namespace sim;

namespace {

// The desktop window covers the whole screen, the bars too, though the Home screen that
// stands for it is drawn between them.
bool IsDesktopWindow(ApiCall& call, HWND handle) {
    // The null test keeps a null handle from passing as the desktop should there be no Home
    // screen.
    return handle != nullptr && handle == Windows(call.device()).HomeScreen();
}

// Right and bottom lie one past the last pixel, as in any RECT: a 480 by 800 profile gives {0, 0,
// 480, 800}.
RECT WholeScreen(ApiCall& call) {
    const DeviceProfile& profile = call.device().Config().profile;
    return RECT{0, 0, profile.width, profile.height};
}

}  // namespace

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
    ApiCall call("RegisterClassW");
    // Recorded ahead of the checks, so a refused registration shows its arguments too.
    if (windowClass != nullptr) {
        const WNDCLASSW& c = *windowClass;
        call.Detail(TextArg(c.lpszClassName) + ", style " + std::to_string(c.style) + ", proc " +
                    HandleText(reinterpret_cast<const void*>(c.lpfnWndProc)) + ", extra " +
                    std::to_string(c.cbClsExtra) + " " + std::to_string(c.cbWndExtra) +
                    ", instance " + HandleText(c.hInstance) + ", icon " + HandleText(c.hIcon) +
                    ", cursor " + HandleText(c.hCursor) + ", brush " + HandleText(c.hbrBackground) +
                    ", menu " + TextArg(c.lpszMenuName));
    }
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return 0;
    // The order matters: a class name may be a small integer in place of a pointer, so
    // IS_INTRESOURCE has to rule that out before the first character is read.
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName) ||
        windowClass->lpszClassName[0] == 0) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Device& device = call.device();
    WindowClasses& classes = Windows(device).Classes();
    // Names are looked up under the calling process's pid, so a class of the same name from
    // another process is no obstacle.
    if (classes.RegisteredBy(call.pid(), windowClass->lpszClassName)) {
        call.SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass registered;
    registered.name = windowClass->lpszClassName;
    registered.pid = call.pid();
    registered.style = windowClass->style;
    registered.proc = windowClass->lpfnWndProc;
    registered.instance = windowClass->hInstance;
    registered.background = windowClass->hbrBackground;
    // The atom can stand in for the name later: FindWindowW compares it with the atom in each
    // window's class. Zero is kept for failure.
    return classes.Register(std::move(registered)).atom;
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    ApiCall call("CreateWindowExW");
    call.Detail(TextArg(className) + ", " + TextArg(windowName) + ", " +
                HandleText(reinterpret_cast<void*>(std::uintptr_t{style})));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    // The fields are filled by position. Swapping two of the same type, such as x and y, would
    // still compile, so this list has to follow the order of WindowCreation's members.
    return CreateDeviceWindow(call, WindowCreation{exStyle, className, windowName, style, x, y,
                                                   width, height, parent, menu, instance, param});
}

BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
    ApiCall call("ShowWindow");
    call.Detail(HandleText(handle) + ", " + std::to_string(showCommand));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    if (Windows(call.device()).Window(handle) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Win32 defines this result as whether the window was visible before, not as success. A FALSE
    // from here therefore need not be an error, unlike the one above, which sets the last error.
    return ShowDeviceWindow(call, handle, showCommand);
}

BOOL WINAPI UpdateWindow(HWND handle) {
    ApiCall call("UpdateWindow");
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Win32 has pending painting done before UpdateWindow returns, without waiting for the message
    // loop to reach it.
    PaintTreeNow(call, handle);
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
    ApiCall call("DestroyWindow");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_ACCESS_DENIED)) return FALSE;
    DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window belongs to the thread that created it, as in Win32. Even another thread of the same
    // process is refused, with the window left untouched.
    if (window->tid != call.thread().tid) {
        call.SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Nothing reads `window` after this call, and nothing should, since the object may not outlive
    // the destruction.
    DestroyWindowTree(call, handle);
    return TRUE;
}

// Each argument narrows the search and null leaves it open, so two nulls give the frontmost
// window. Among several matches the frontmost wins. Finding none returns null without setting the
// last error here.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    ApiCall call("FindWindowW");
    call.Detail(TextArg(className) + ", " + TextArg(windowName));
    if (call.Failed(ERROR_SUCCESS)) return nullptr;
    Device& device = call.device();
    // Hidden windows count, and one handling WM_DESTROY; class names and titles compare
    // without regard to case.
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        const DeviceWindow* window = Windows(device).Window(handle);
        // A handle in the order may no longer have a window behind it, so the lookup is checked
        // before use.
        if (window == nullptr) continue;
        if (className != nullptr) {
            // The class may be given as an atom in the pointer's low word, which must not be read
            // as text. A className of 0xC001 is compared as the number 0xC001 with the window's
            // class atom; a real pointer is compared by name.
            bool match = IS_INTRESOURCE(className)
                             ? window->windowClass.atom ==
                                   static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className))
                             : EqualsIgnoringCase(window->windowClass.name, className);
            if (!match) continue;
        }
        // An empty windowName is not the same as null: it matches only a window whose title is
        // empty.
        if (windowName != nullptr && !EqualsIgnoringCase(window->title, windowName)) continue;
        return handle;
    }
    return nullptr;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    ApiCall call("SetWindowPos");
    call.Detail(HandleText(handle) + ", " + HandleText(insertAfter) + ", " + std::to_string(x) +
                ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " + std::to_string(cy) +
                ", " + std::to_string(flags));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    if (Windows(call.device()).Window(handle) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the handle is checked here. The flags go along unchanged because in Win32 they say
    // which of the other arguments count: SWP_NOMOVE, for one, makes x and y irrelevant.
    PositionDeviceWindow(call, handle, insertAfter, x, y, cx, cy, flags);
    return TRUE;
}

HWND WINAPI GetDesktopWindow() {
    ApiCall call("GetDesktopWindow");
    // This is the handle that IsDesktopWindow recognises, so asking for its client or window
    // rectangle gives the whole screen and not the Home screen's own area.
    return Windows(call.device()).HomeScreen();
}

// The two unnamed parameters have no part in SPI_GETWORKAREA, which only writes a RECT through
// pvParam.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID pvParam, UINT) {
    ApiCall call("SystemParametersInfoW");
    call.Detail(std::to_string(action));
    if (call.Failed(ERROR_INVALID_PARAMETER)) return FALSE;
    // The device knows one action; any other is no action at all.
    if (action != SPI_GETWORKAREA) {
        call.SetLastError(ERROR_INVALID_SPI_VALUE);
        return FALSE;
    }
    // Tested after the action, so an unknown action with a null pointer reports
    // ERROR_INVALID_SPI_VALUE and not this error.
    if (pvParam == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ScreenRect& work = call.device().WorkArea();
    *static_cast<RECT*>(pvParam) = RECT{work.left, work.top, work.right, work.bottom};
    return TRUE;
}

// Client coordinates start at the window's own corner, so left and top are 0, and right and bottom
// are the client width and height. A null rect is reported with the same error as a bad handle.
BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    ApiCall call("GetClientRect");
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr || rect == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = IsDesktopWindow(call, handle)
                ? WholeScreen(call)
                : RECT{0, 0, window->ClientWidth(), window->ClientHeight()};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    ApiCall call("GetWindowRect");
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr || rect == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Taken before the border arithmetic below, which would give the Home screen's drawn area
    // without the bars.
    if (IsDesktopWindow(call, handle)) {
        *rect = WholeScreen(call);
        return TRUE;
    }
    // In screen coordinates, a child's too.
    const ScreenPoint client = ClientOrigin(call.device(), *window);
    // The client origin lies inside the border, while width and height include it, so the outer
    // corner is one border back. With the client at (11, 41), a border of 1 and a size of 100 by
    // 50, the result is {10, 40, 110, 90}.
    const int left = client.x - window->Border();
    const int top = client.y - window->Border();
    *rect = RECT{left, top, left + window->width, top + window->height};
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
    ApiCall call("EnableWindow");
    call.Detail(HandleText(handle) + ", " + std::to_string(enable));
    if (Windows(call.device()).Window(handle) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Any nonzero BOOL enables, so 2 counts like TRUE. In Win32 the result tells whether the
    // window was disabled before, so FALSE is also the normal answer for one that was enabled.
    return EnableDeviceWindow(call, handle, enable != FALSE);
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
    ApiCall call("IsWindowEnabled");
    const DeviceWindow* window = Windows(call.device()).Window(handle);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the window's own style bit counts: a child of a disabled parent still reports TRUE
    // unless it is disabled itself.
    return (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
