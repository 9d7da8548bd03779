#include "sim/shell/desktop_shell.h"

#include "sim/device/device.h"

namespace sim {

namespace {

LRESULT CALLBACK DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE) {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        device.Emit("settings-change", {{"wparam", static_cast<std::int64_t>(wParam)}});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

DWORD RunDesktopShell() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DesktopProc;
    windowClass.lpszClassName = kDesktopClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&windowClass);
    HWND desktop = CreateWindowExW(0, kDesktopClass, u"Desktop", 0, 0, 0, CW_USEDEFAULT, 0, nullptr,
                                   nullptr, nullptr, nullptr);
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        // The desktop lies under every top-level window and never takes the foreground.
        std::erase(device.zOrder, desktop);
        device.desktop = desktop;
        device.changed.notify_all();
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace sim
