#include "shell/commands.h"

#include "display/popup.h"
#include "keys/keyboard_hook.h"
#include "settings/key_click_sound.h"
#include "shell/browser_launch.h"
#include "shell/run_end.h"

void RunEnableCommand(HWND window) {
    // An Enable served while Exit's popup waits, or one that Exit (or a close) was served
    // within, must not silence, hook or start anything after the run began to end.
    if (RunIsEnding()) return;
    SaveKeyClickSound();
    SetKeyClickSound(1);
    ShowPopup(TEXT("Quorvel activated!"), 255);
    if (RunIsEnding()) return;
    scrollingEnabled.store(1);
    InstallKeyboardHook();
    // Without a hook nothing is translated and no toggle can give the click back.
    if (hookInstalled.load() != 1) SetKeyClickSound(0);
    ShowWindow(window, SW_HIDE);
    LaunchBrowser();
}

void RunExitCommand(HWND window) {
    BeginRunEnd();
    SetKeyClickSound(0);
    ShowPopup(TEXT("Thank you for using Quorvel!"), 255);
    RemoveKeyboardHook();
    // Without the window's destruction nothing would end the run; the thread's end takes the
    // window with it.
    if (!DestroyWindow(window)) PostQuitMessage(0);
}
