/*
 * Holds the table that decides which of the session's calls the sweep can make fail, and looks
 * rows up in it by operation name. PlanSweep asks for a row for each trace entry, and three
 * answers are possible. A row with a result makes the call a candidate for a run of its own, a row
 * without one is skipped quietly, and no row at all becomes a problem that stops the sweep before
 * any child starts. An operation the program newly calls therefore needs a row here, even when it
 * cannot fail. The table is constant, so lookups share no changing state and need no order.
 */
#include "sweep/platform_failures.h"

#include "platform.h"

namespace sweep {

namespace {

// CanFail tests the result alone, so this null is what marks a row as unable to fail; the error
// beside it does not count. GetForegroundWindow shows why: its error is ERROR_SUCCESS, yet its
// result text is set, so its calls are still swept.
constexpr const char* kNoFailure = nullptr;

// One row per operation of the seam that the program calls; the device gives each of these
// results (ApiCall::Failed), with the error the fault names.
constexpr PlatformFailure kFailures[] = {
    // Windows and messages.
    {"RegisterClassW", "0", ERROR_NOT_ENOUGH_MEMORY},
    {"CreateWindowExW", "NULL", ERROR_NOT_ENOUGH_MEMORY},
    {"ShowWindow", "FALSE, the window as it was", ERROR_INVALID_WINDOW_HANDLE},
    {"UpdateWindow", "FALSE, nothing painted", ERROR_INVALID_WINDOW_HANDLE},
    {"DestroyWindow", "FALSE", ERROR_ACCESS_DENIED},
    {"DefWindowProcW", kNoFailure, 0},
    {"GetMessageW", "-1, the record as it was", ERROR_INVALID_PARAMETER},
    {"PeekMessageW", kNoFailure, 0},  // 0 only says no message waits
    {"TranslateMessage", kNoFailure, 0},
    {"DispatchMessageW", kNoFailure, 0},
    {"PostQuitMessage", kNoFailure, 0},
    {"FindWindowW", "NULL", ERROR_NOT_ENOUGH_MEMORY},
    {"GetForegroundWindow", "NULL, as while a window loses activation", ERROR_SUCCESS},
    {"SetForegroundWindow", "FALSE", ERROR_INVALID_WINDOW_HANDLE},
    {"SetWindowPos", "FALSE", ERROR_INVALID_WINDOW_HANDLE},
    {"SetFocus", "NULL", ERROR_INVALID_WINDOW_HANDLE},
    {"GetDesktopWindow", kNoFailure, 0},
    {"SendMessageW", kNoFailure, 0},  // the result is the receiver's
    {"GetStockObject", "NULL", ERROR_INVALID_PARAMETER},
    {"SystemParametersInfoW", "FALSE, the rectangle as it was", ERROR_INVALID_PARAMETER},
    {"LoadStringW", "0", ERROR_RESOURCE_NAME_NOT_FOUND},
    // Dialogs.
    {"DialogBoxIndirectParamW", "-1", ERROR_NOT_ENOUGH_MEMORY},
    {"EndDialog", "FALSE", ERROR_INVALID_WINDOW_HANDLE},
    // Drawing.
    {"BeginPaint", "NULL", ERROR_INVALID_WINDOW_HANDLE},
    {"EndPaint", kNoFailure, 0},  // always nonzero
    {"GetClientRect", "FALSE, the rectangle as it was", ERROR_INVALID_WINDOW_HANDLE},
    {"CreateCompatibleDC", "NULL", ERROR_NOT_ENOUGH_MEMORY},
    {"SelectObject", "NULL", ERROR_INVALID_HANDLE},
    {"BitBlt", "FALSE", ERROR_INVALID_HANDLE},
    {"DeleteDC", "FALSE", ERROR_INVALID_HANDLE},
    {"DeleteObject", "FALSE", ERROR_INVALID_HANDLE},
    {"DrawTextW", "0", ERROR_INVALID_HANDLE},
    {"InvalidateRect", "FALSE", ERROR_INVALID_WINDOW_HANDLE},
    {"LoadBitmapW", "NULL", ERROR_RESOURCE_NAME_NOT_FOUND},
    // Resources.
    {"GetModuleHandleW", "NULL", ERROR_MOD_NOT_FOUND},
    {"FindResourceW", "NULL", ERROR_RESOURCE_NAME_NOT_FOUND},
    {"LoadResource", "NULL", ERROR_RESOURCE_DATA_NOT_FOUND},
    {"SizeofResource", "0", ERROR_RESOURCE_DATA_NOT_FOUND},
    // Kernel.
    {"CreateMutexW", "NULL", ERROR_NOT_ENOUGH_MEMORY},
    {"GetLastError", kNoFailure, 0},
    {"CloseHandle", "FALSE, the handle still open", ERROR_INVALID_HANDLE},
    {"Sleep", kNoFailure, 0},
    {"CreateThread", "NULL, no thread", ERROR_NOT_ENOUGH_MEMORY},
    {"SetThreadPriority", "FALSE", ERROR_INVALID_HANDLE},
    {"GetTickCount", kNoFailure, 0},
    {"GetCurrentThreadId", kNoFailure, 0},
    {"LoadLibraryW", "NULL", ERROR_MOD_NOT_FOUND},
    {"GetProcAddressW", "NULL", ERROR_PROC_NOT_FOUND},
    {"DeleteFileW", "FALSE, the file still there", ERROR_ACCESS_DENIED},
    // Registry: the error is the result.
    {"RegCreateKeyExW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"RegOpenKeyExW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"RegQueryValueExW", "ERROR_ACCESS_DENIED, the buffer as it was", ERROR_ACCESS_DENIED},
    {"RegSetValueExW", "ERROR_ACCESS_DENIED, the value as it was", ERROR_ACCESS_DENIED},
    {"RegCloseKey", "ERROR_INVALID_HANDLE, the key still open", ERROR_INVALID_HANDLE},
    {"RegDeleteKeyW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"RegDeleteValueW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    // Runtime.
    {"fopen", "NULL", ERROR_ACCESS_DENIED},
    {"fwrite", "0 elements written", ERROR_ACCESS_DENIED},
    {"fclose", "EOF", ERROR_ACCESS_DENIED},
    {"rand", kNoFailure, 0},
    // Input.
    {"keybd_event", kNoFailure, 0},
    {"SetWindowsHookExW", "NULL", ERROR_NOT_ENOUGH_MEMORY},
    {"CallNextHookEx", kNoFailure, 0},  // the result is the next hook's
    {"UnhookWindowsHookEx", "FALSE, the hook still in", ERROR_INVALID_HOOK_HANDLE},
    // Shell.
    {"SHCreateMenuBar", "FALSE", ERROR_NOT_ENOUGH_MEMORY},
    {"SHInitDialog", "FALSE", ERROR_INVALID_PARAMETER},
    {"SHLoadImageFile", "NULL", ERROR_FILE_NOT_FOUND},
    {"SHLoadImageResource", "NULL", ERROR_RESOURCE_NAME_NOT_FOUND},
    {"ShellExecuteEx", "FALSE, no process", ERROR_FILE_NOT_FOUND},
};

}  // namespace

// Walks the table from the top and returns the first match, so a second row for the same operation
// would never be reached. The pointer leads into the constant table: it stays valid for the whole
// program, and the caller must not free it.
const PlatformFailure* FailureOf(std::string_view function) {
    // Bound by reference because the address is returned; a copy would be gone once the loop moved
    // on.
    for (const PlatformFailure& failure : kFailures) {
        // Compares the characters of the whole name, case included, not the pointers: "LoadString"
        // would not find "LoadStringW".
        if (function == failure.function) return &failure;
    }
    // PlanSweep tests for this null before it calls CanFail, which dereferences the row.
    return nullptr;
}

}  // namespace sweep
