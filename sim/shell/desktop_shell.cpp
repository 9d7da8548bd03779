#include "sim/shell/desktop_shell.h"

#include "sim/device/device.h"
#include "sim/gdi/device_font.h"
#include "sim/shell/home_screen.h"
#include "sim/shell/key_click_setting.h"
#include "sim/text/event_names.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// The undocumented wParam with which a settings change asks the shell to re-read its settings.
constexpr WPARAM kReloadSettings = 0xF2;

LRESULT OnSettingChange(WPARAM wParam) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.Emit(events::kSettingsChange, {{"wparam", static_cast<std::int64_t>(wParam)}});
    if (wParam == kReloadSettings)
        device.Input().SetKeyClicksOn(KeyClickSettingOn(device.Registry()));
    return 0;
}

LRESULT CALLBACK DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTINGCHANGE:
            return OnSettingChange(wParam);
        case WM_PAINT:
            PaintHomeScreen(window);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) OnHomeScreenActivated(window);
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_KEYUP:
            // The shell's keys act when they are released.
            OnHomeScreenKeyUp(window, wParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

DWORD RunDesktopShell() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DesktopProc;
    windowClass.lpszClassName = kDesktopClass;
    RegisterClassW(&windowClass);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The Home screen: the desktop window, filling the work area at the back of the z-order;
    // the foreground while no application window is shown.
    HWND desktop = CreateWindowExW(0, kDesktopClass, u"", WS_POPUP, work.left, work.top,
                                   work.right - work.left, work.bottom - work.top, nullptr, nullptr,
                                   nullptr, nullptr);
    GiveHomeScreenItsSoftKeys(desktop);
    ShowWindow(desktop, SW_SHOW);
    UpdateWindow(desktop);  // painted before anyone looks at the screen
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        device.Input().SetKeyClicksOn(KeyClickSettingOn(device.Registry()));  // the setting at boot
        Windows(device).SetHomeScreen(desktop);
    }
    // Off the boot's path: the first program's text is drawn well after this.
    PreloadDeviceFont(Device::Get().Config().profile.fontPixelSize);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace sim
