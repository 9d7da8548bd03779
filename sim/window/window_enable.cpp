#include "sim/window/window_enable.h"

#include "sim/window/activation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_tree.h"

namespace sim {

BOOL EnableDeviceWindow(ApiCall& call, HWND handle, bool enable) {
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(handle);
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        window->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        window->style |= WS_DISABLED;
        // A disabled window takes no keys: the focus leaves it.
        DeviceThread* thread = device.Processes().Thread(window->tid);
        if (thread != nullptr &&
            LiesIn(device, Windows(device).Activation().Focus(thread->tid), handle)) {
            SetThreadFocus(device, &call, *thread, nullptr);
        }
    }
    SendToWindow(call, handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

}  // namespace sim
