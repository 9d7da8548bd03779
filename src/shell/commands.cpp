#include "shell/commands.h"

#include <atomic>

#include "display/popup.h"
#include "keys/keyboard_hook.h"
#include "settings/key_click_sound.h"
#include "shell/browser_launch.h"

namespace {

// Set once Exit has begun: the run is ending, and an Enable served while Exit's popup waits,
// or one that Exit was served within, must not silence, hook or start anything after it.
std::atomic<LONG> exitChosen{0};

}  // namespace

void RunEnableCommand(HWND window) {
    if (exitChosen.load() != 0) return;
    SaveKeyClickSound();
    SetKeyClickSound(1);
    ShowPopup(TEXT("Quorvel activated!"), 255);
    if (exitChosen.load() != 0) return;
    scrollingEnabled.store(1);
    InstallKeyboardHook();
    ShowWindow(window, SW_HIDE);
    LaunchBrowser();
}

void RunExitCommand(HWND window) {
    exitChosen.store(1);
    EndKeyClickSilence();
    SetKeyClickSound(0);
    ShowPopup(TEXT("Thank you for using Quorvel!"), 255);
    RemoveKeyboardHook();
    // Without the window's destruction nothing would end the run; the thread's end takes the
    // window with it.
    if (!DestroyWindow(window)) PostQuitMessage(0);
}
