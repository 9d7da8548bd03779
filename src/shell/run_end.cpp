#include "shell/run_end.h"

#include <atomic>

#include "keys/keyboard_hook.h"
#include "keys/scrolling_toggle.h"
#include "platform.h"
#include "settings/key_click_sound.h"

namespace {

std::atomic<LONG> runEnding{0};

}  // namespace

void BeginRunEnd() {
    runEnding.store(1);
    EndScrollingToggles();
    EndKeyClickSilence();
}

bool RunIsEnding() {
    return runEnding.load() != 0;
}

void GiveBackWhatEnableTook() {
    BeginRunEnd();
    GiveBackKeyClickSound();
    RemoveKeyboardHook();
}
