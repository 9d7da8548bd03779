// Creating a window, for CreateWindowExW and for the device's own windows.
#pragma once

#include "sim/device/api_call.h"
#include "sim/window/device_window.h"

namespace sim {

struct WindowCreation {
    DWORD exStyle = 0;
    LPCWSTR className = nullptr;
    LPCWSTR windowName = nullptr;
    DWORD style = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID param = nullptr;
};

// Creates the window on the calling thread and sends it WM_CREATE; null (with the last
// error set) when the class is unknown or WM_CREATE answers -1.
HWND CreateDeviceWindow(ApiCall& call, const WindowCreation& creation);

}  // namespace sim
