// marker-hook.dll: the driver's global message hook. When a thread of any process takes the
// marker key (VK_F24, never a key of the phone) from its queue, the keys sent before it have
// all been taken too; when it takes the marker message posted to it, it is back in its own
// message loop. The hook writes a "marker" event for each, so that the driver knows.
#include <windows.h>

#include "event_log.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK
    MarkerHook(int code, WPARAM removal, LPARAM message) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    static const UINT marker = RegisterWindowMessageW(L"Quorvel.Marker");
    if (code == HC_ACTION && removal == PM_REMOVE &&
        ((msg->message == WM_KEYUP && msg->wParam == VK_F24) || msg->message == marker)) {
        desktop::EventLine("marker").Number("pid", GetCurrentProcessId()).Write();
    }
    return CallNextHookEx(nullptr, code, removal, message);
}
