// Process start: single instance, main window, message loop.
#include <cstring>

#include "platform.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/main_window.h"
#include "shell/previous_instance.h"
#include "shell/run_end.h"

namespace {

constexpr int kTitleCapacity = 20;

ATOM RegisterMainWindowClass() {
    WNDCLASSW windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = appInstance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassW(&windowClass);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    appInstance = instance;

    // Lives for the whole run: it is the window's title and the key of the instance search.
    WCHAR title[kTitleCapacity];
    if (LoadStringW(appInstance, kTitleString, title, kTitleCapacity) == 0) return 0;

    LONG found = 0;
    if (FAILED(CheckPreviousInstance(kMainWindowClass, title, &found))) return 0;
    if (found != 0) return 0;

    if (RegisterMainWindowClass() == 0) return 0;

    HWND window =
        CreateWindowExW(0, kMainWindowClass, title, WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, appInstance, nullptr);
    if (window == nullptr) return 0;

    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        // -1 is a failure, not a message: the record still holds the one dispatched last.
        if (got == -1) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A quit posted from outside ends the loop with the window still there.
    GiveBackWhatEnableTook();
    return static_cast<int>(msg.wParam);
}
