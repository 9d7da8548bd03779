/*
 * Plays a scripted program instance on the calling thread. It creates the named mutex, then, if
 * asked, waits and creates a window, and pumps messages until its lifetime is over or, when that
 * is negative, until WM_QUIT. Both loops must run on the thread that created the window, since its
 * messages are queued there.
 */
#include "sim/apps/peer_instance.h"

namespace sim {

namespace {

LRESULT CALLBACK PeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Empties the queue without blocking, so that the caller can go back to checking the time.
void ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

DWORD RunPeerInstance(const PeerInstanceScript& script) {
    DWORD start = GetTickCount();
    // The handle is not closed here, so the name stays taken while the peer runs.
    CreateMutexW(nullptr, FALSE, script.mutexName.c_str());
    if (script.windowDelayMs >= 0) {
        Sleep(static_cast<DWORD>(script.windowDelayMs));
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = PeerWindowProc;
        windowClass.lpszClassName = script.windowClass.c_str();
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, script.windowClass.c_str(), script.title.c_str(), 0,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window != nullptr && script.windowVisible) ShowWindow(window, SW_SHOW);
    }
    if (script.lifetimeMs < 0) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }
    // Counted from before the window delay: a lifetime of 1000 with a delay of 300 leaves about
    // 700 here. The unsigned difference stays right when the tick count wraps.
    while (GetTickCount() - start < static_cast<DWORD>(script.lifetimeMs)) {
        ServeMessages();
        Sleep(10);
    }
    return 0;
}

}  // namespace sim
