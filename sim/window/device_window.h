// One window of the device's window manager.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "sim/gdi/surface.h"
#include "sim/window/dialog_state.h"
#include "sim/window/window_class.h"
#include "sim/window/window_update.h"

namespace sim {

// One soft key of a menu bar: the command it sends and its label.
struct SoftKey {
    std::uint16_t command = 0;
    std::u16string label;
};

struct DeviceWindow {
    HWND handle = nullptr;
    WindowClass windowClass;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // front first: a new child goes behind its siblings
    std::uint32_t tid = 0;
    std::uint32_t pid = 0;
    bool visible = false;
    bool topmost = false;
    WindowUpdate update;  // what waits for WM_PAINT
    bool destroying = false;
    // An overlapped window gets its first WM_SIZE and WM_MOVE when it is first shown.
    bool sizePending = false;
    bool minimized = false;          // put behind the desktop, until restored
    HWND lastActivePopup = nullptr;  // last owned window that was active
    HWND menuBar = nullptr;          // the soft-key bar attached to this window
    bool isMenuBar = false;
    std::vector<SoftKey> softKeys;  // on a menu bar window
    HINSTANCE instance = nullptr;
    Surface surface;                      // the client area as painted; see SurfaceOf
    std::shared_ptr<DialogState> dialog;  // on a dialog box only

    bool IsTopLevel() const { return (style & WS_CHILD) == 0; }
    // A thin border (WS_BORDER without the rest of WS_CAPTION) takes a pixel on each side;
    // the device draws no caption and no dialog frame.
    int Border() const { return (style & WS_CAPTION) == WS_BORDER ? 1 : 0; }
    // The client area's size: x, y, width and height are the whole window's.
    int ClientWidth() const { return width > 2 * Border() ? width - 2 * Border() : 0; }
    int ClientHeight() const { return height > 2 * Border() ? height - 2 * Border() : 0; }
    bool IsMenuBar() const { return isMenuBar; }
};

// The device's windows by handle.
using WindowMap = std::map<std::uintptr_t, DeviceWindow>;

inline const DeviceWindow* FindWindowIn(const WindowMap& windows, HWND handle) {
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == windows.end() ? nullptr : &it->second;
}
inline DeviceWindow* FindWindowIn(WindowMap& windows, HWND handle) {
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == windows.end() ? nullptr : &it->second;
}

}  // namespace sim
