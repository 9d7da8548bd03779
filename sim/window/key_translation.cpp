#include "sim/window/key_translation.h"

namespace sim {

bool TranslateKey(Device& device, const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    // The keypad's digits also type their characters.
    if (msg.wParam < '0' || msg.wParam > '9') return false;
    DeviceWindow* window = device.Window(msg.hwnd);
    if (window == nullptr) return false;
    DeviceThread* thread = device.Thread(window->tid);
    if (thread == nullptr) return false;
    thread->queue.posted.push_back(
        MSG{msg.hwnd, WM_CHAR, msg.wParam, msg.lParam, msg.time, msg.pt});
    device.changed.notify_all();
    return true;
}

}  // namespace sim
