#include "sim/shell/desktop_shell.h"

#include "sim/device/device.h"
#include "sim/shell/key_click_setting.h"

namespace sim {

namespace {

// The undocumented wParam with which a settings change asks the shell to re-read its settings.
constexpr WPARAM kReloadSettings = 0xF2;

LRESULT CALLBACK DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE) {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        device.Emit("settings-change", {{"wparam", static_cast<std::int64_t>(wParam)}});
        if (wParam == kReloadSettings) device.keyClicksOn = KeyClickSettingOn(*device.registry);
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
        device.keyClicksOn = KeyClickSettingOn(*device.registry);  // the setting at boot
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
