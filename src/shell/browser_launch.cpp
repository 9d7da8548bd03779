#include "shell/browser_launch.h"

#include "platform.h"

void LaunchBrowser() {
    SHELLEXECUTEINFO launch = {};
    launch.cbSize = sizeof(launch);
    launch.fMask = SEE_MASK_NOCLOSEPROCESS;
    launch.lpVerb = TEXT("open");
    launch.lpFile = TEXT("\\Windows\\iexplore.exe");
    launch.nShow = SW_SHOW;
    ShellExecuteEx(&launch);
    // Nothing waits for the browser: its handle is let go of at once.
    if (launch.hProcess != nullptr) CloseHandle(launch.hProcess);
}
