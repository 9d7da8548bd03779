#include "shell/commands.h"

#include "display/popup.h"
#include "keys/keyboard_hook.h"
#include "settings/key_click_sound.h"
#include "shell/browser_launch.h"

void RunEnableCommand(HWND window) {
    SaveKeyClickSound();
    SetKeyClickSound(1);
    ShowPopup(TEXT("Quorvel activated!"), 255);
    scrollingEnabled.store(1);
    InstallKeyboardHook();
    ShowWindow(window, SW_HIDE);
    LaunchBrowser();
}

void RunExitCommand(HWND window) {
    SetKeyClickSound(0);
    ShowPopup(TEXT("Thank you for using Quorvel!"), 255);
    RemoveKeyboardHook();
    // Without the window's destruction nothing would end the run; the thread's end takes the
    // window with it.
    if (!DestroyWindow(window)) PostQuitMessage(0);
}
