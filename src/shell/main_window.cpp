#include "shell/main_window.h"

#include "resources/resource_ids.h"
#include "shell/commands.h"
#include "shell/info_screen.h"
#include "shell/menu_bar.h"
#include "shell/run_end.h"
#include "shell/screen_metrics.h"

namespace {

constexpr LRESULT kHandled = 1;

LRESULT OnCreate(HWND window) {
    LoadInfoScreenPictures();
    ReadScreenMetrics();
    return CreateMenuBar(window);
}

LRESULT OnDestroy() {
    // A close from outside destroys the window without Exit: what Enable took goes back here.
    GiveBackWhatEnableTook();
    PostQuitMessage(0);
    return kHandled;
}

LRESULT OnPaint(HWND window) {
    PaintInfoScreen(window);
    return kHandled;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            return OnDestroy();
        case WM_PAINT:
            return OnPaint(window);
        case WM_COMMAND:
            // The whole wParam is the command: a non-zero high word is some other message.
            if (wParam == kEnableCommand) {
                RunEnableCommand(window);
                return kHandled;
            }
            if (wParam == kExitCommand) {
                RunExitCommand(window);
                return kHandled;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
