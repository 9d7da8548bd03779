// Operations the device does not offer yet: each fails with ERROR_CALL_NOT_IMPLEMENTED, so
// that nothing silently seems to work.
#include "sim/api/api_call.h"

using namespace sim;

namespace {

template <typename Result>
Result NotImplemented(const char* function, Result failure) {
    ApiCall call(function);
    call.SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return failure;
}

}  // namespace

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    return NotImplemented<INT_PTR>("DialogBoxIndirectParamW", -1);
}
BOOL WINAPI EndDialog(HWND, INT_PTR) {
    return NotImplemented<BOOL>("EndDialog", FALSE);
}
LONG WINAPI RegCreateKeyExW(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                            PHKEY, LPDWORD) {
    return NotImplemented<LONG>("RegCreateKeyExW", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegOpenKeyExW(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) {
    return NotImplemented<LONG>("RegOpenKeyExW", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegQueryValueExW(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
    return NotImplemented<LONG>("RegQueryValueExW", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegSetValueExW(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) {
    return NotImplemented<LONG>("RegSetValueExW", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegCloseKey(HKEY) {
    return NotImplemented<LONG>("RegCloseKey", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegDeleteKeyW(HKEY, LPCWSTR) {
    return NotImplemented<LONG>("RegDeleteKeyW", ERROR_CALL_NOT_IMPLEMENTED);
}
LONG WINAPI RegDeleteValueW(HKEY, LPCWSTR) {
    return NotImplemented<LONG>("RegDeleteValueW", ERROR_CALL_NOT_IMPLEMENTED);
}
BOOL WINAPI SHInitDialog(PSHINITDLGINFO) {
    return NotImplemented<BOOL>("SHInitDialog", FALSE);
}
BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO) {
    return NotImplemented<BOOL>("ShellExecuteEx", FALSE);
}
