// ShellExecuteEx as the phone's: a file it cannot start makes the call fail, and nothing else.
// The desktop shell would also put up an error box and wait for someone to close it.
#include "layer.h"

extern "C" BOOL WINAPI DesktopShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (info == nullptr) return ShellExecuteExW(info);
    SHELLEXECUTEINFOW quiet = *info;
    quiet.fMask |= SEE_MASK_FLAG_NO_UI;
    const BOOL started = ShellExecuteExW(&quiet);
    info->hInstApp = quiet.hInstApp;
    info->hProcess = quiet.hProcess;
    return started;
}
