#include "shell/previous_instance.h"

namespace {

constexpr int kAttempts = 5;
constexpr DWORD kSearchPauseMs = 500;

// The platform's form for bringing a window's owned windows forward with it.
HWND WithOwnedWindows(HWND window) {
    return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 1);
}

}  // namespace

HRESULT CheckPreviousInstance(LPCWSTR className, LPCWSTR title, LONG* found) {
    *found = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, className);
        if (mutex == nullptr) return E_FAIL;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            // Kept open until the process ends: its existence marks the running instance.
            return S_OK;
        }
        CloseHandle(mutex);

        HWND window = FindWindowW(className, title);
        if (window == nullptr) {
            // The earlier instance may still be creating its window.
            Sleep(kSearchPauseMs);
            window = FindWindowW(className, title);
        }
        if (window != nullptr) {
            SetForegroundWindow(WithOwnedWindows(window));
            ShowWindow(window, SW_SHOWNORMAL);
            *found = 1;
            return S_OK;
        }
    }
    return E_FAIL;
}
