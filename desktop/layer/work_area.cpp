// The work area of the phone's screen. Wine keeps a work area set with SPI_SETWORKAREA in the
// process that set it, so the layer answers for the whole run instead.
#include <cstdio>

#include "layer.h"

namespace desktop {

namespace {

// The 240 x 320 phone's status and soft-key bars are 27 pixels tall, a smaller phone's 20.
constexpr LONG kQvgaHeight = 320;
constexpr LONG kQvgaBarHeight = 27;
constexpr LONG kSmallBarHeight = 20;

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
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    const LONG bar = height >= kQvgaHeight ? kQvgaBarHeight : kSmallBarHeight;
    return RECT{0, bar, GetSystemMetrics(SM_CXSCREEN), height - bar};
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
