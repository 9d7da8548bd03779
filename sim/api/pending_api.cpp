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
HDC WINAPI CreateCompatibleDC(HDC) {
    return NotImplemented<HDC>("CreateCompatibleDC", nullptr);
}
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ) {
    return NotImplemented<HGDIOBJ>("SelectObject", nullptr);
}
BOOL WINAPI BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) {
    return NotImplemented<BOOL>("BitBlt", FALSE);
}
BOOL WINAPI DeleteDC(HDC) {
    return NotImplemented<BOOL>("DeleteDC", FALSE);
}
BOOL WINAPI DeleteObject(HGDIOBJ) {
    return NotImplemented<BOOL>("DeleteObject", FALSE);
}
int WINAPI DrawTextW(HDC, LPCWSTR, int, LPRECT, UINT) {
    return NotImplemented<int>("DrawTextW", 0);
}
HBITMAP WINAPI LoadBitmapW(HINSTANCE, LPCWSTR) {
    return NotImplemented<HBITMAP>("LoadBitmapW", nullptr);
}
BOOL WINAPI DeleteFileW(LPCWSTR) {
    return NotImplemented<BOOL>("DeleteFileW", FALSE);
}
BOOL WINAPI SHInitDialog(PSHINITDLGINFO) {
    return NotImplemented<BOOL>("SHInitDialog", FALSE);
}
HBITMAP WINAPI SHLoadImageFile(LPCWSTR) {
    return NotImplemented<HBITMAP>("SHLoadImageFile", nullptr);
}
HBITMAP WINAPI SHLoadImageResource(HINSTANCE, UINT) {
    return NotImplemented<HBITMAP>("SHLoadImageResource", nullptr);
}
BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO) {
    return NotImplemented<BOOL>("ShellExecuteEx", FALSE);
}
