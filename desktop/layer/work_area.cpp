// The work area of the phone's screen. Wine keeps a work area set with SPI_SETWORKAREA in the
// process that set it, so the layer answers for the whole run instead.
#include <cstdio>

#include "layer.h"

namespace desktop {

namespace {

constexpr LONG kStatusBarHeight = 27;
constexpr LONG kSoftKeyBarHeight = 27;

}  // namespace

RECT PhoneWorkArea() {
    char given[64];
    const DWORD length = GetEnvironmentVariableA("QUORVEL_WORK_AREA", given, sizeof given);
    RECT area;
    if (length > 0 && length < sizeof given &&
        std::sscanf(given, "%ld %ld %ld %ld", &area.left, &area.top, &area.right, &area.bottom) ==
            4) {
        return area;
    }
    return RECT{0, kStatusBarHeight, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN) - kSoftKeyBarHeight};
}

}  // namespace desktop

extern "C" BOOL WINAPI DesktopSystemParametersInfoW(UINT action, UINT param, PVOID value,
                                                    UINT winIni) {
    if (action != SPI_GETWORKAREA) return SystemParametersInfoW(action, param, value, winIni);
    if (value == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(value) = desktop::PhoneWorkArea();
    return TRUE;
}
