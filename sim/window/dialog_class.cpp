#include "sim/window/dialog_class.h"

#include "sim/window/window_manager.h"

namespace sim {

const WindowClass& DialogClass(Device& device) {
    if (const WindowClass* known = Windows(device).Classes().Find(0, kDialogClassName))
        return *known;
    WindowClass dialog;
    dialog.atom = kDialogClassAtom;
    dialog.name = kDialogClassName;
    dialog.proc = DialogWindowProc;
    // The phone's dialogs are white.
    dialog.background = static_cast<HBRUSH>(device.GdiObjects().Stock(WHITE_BRUSH));
    return Windows(device).Classes().Register(dialog);
}

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = nullptr;
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        const DeviceWindow* dialog = Windows(device).Window(window);
        // Until its creation is done a dialog has no procedure: WM_CREATE never reaches it.
        if (dialog != nullptr && dialog->dialog) proc = dialog->dialog->proc;
    }
    const INT_PTR handled = proc == nullptr ? 0 : proc(window, message, wParam, lParam);
    if (handled != 0) {
        // Only WM_INITDIALOG answers with the procedure's own result; for the rest the
        // answer is the dialog's message result, which this device keeps at 0.
        return message == WM_INITDIALOG ? handled : 0;
    }
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace sim
