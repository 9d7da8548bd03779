#include "sim/window/key_translation.h"

#include "sim/text/key_character.h"
#include "sim/window/window_manager.h"

namespace sim {

bool TranslateKey(Device& device, DeviceThread& caller, const MSG& msg) {
    const UINT message = msg.message;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN &&
        message != WM_SYSKEYUP) {
        return false;
    }
    const std::optional<char16_t> character = KeyCharacter(static_cast<std::uint32_t>(msg.wParam));
    if ((message != WM_KEYDOWN && message != WM_SYSKEYDOWN) || !character) return true;
    DeviceThread* thread = &caller;
    if (msg.hwnd != nullptr) {
        const DeviceWindow* window = Windows(device).Window(msg.hwnd);
        thread = window == nullptr ? nullptr : device.Processes().Thread(window->tid);
    }
    if (thread == nullptr) return true;  // no such window: nothing to post to
    const UINT posted = message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    thread->queue.Post(MSG{msg.hwnd, posted, *character, msg.lParam, msg.time, msg.pt});
    return true;
}

}  // namespace sim
