// coredll.dll: the phone's system library, as far as the program reaches it through
// LoadLibraryW and GetProcAddressW: the hook functions, forwarded to user32. Puts the
// low-level keyboard hooks in the event log as the device's transcript has them.
#include <windows.h>

#include "event_log.h"
#include "sim/text/event_names.h"

namespace {

// The low-level keyboard hooks in the chain through us, so that only their removal is told.
constexpr int kHookSlots = 16;
HHOOK keyboardHooks[kHookSlots] = {};
SRWLOCK hooksLock = SRWLOCK_INIT;

void Remember(HHOOK hook) {
    AcquireSRWLockExclusive(&hooksLock);
    for (HHOOK& slot : keyboardHooks) {
        if (slot == nullptr) {
            slot = hook;
            break;
        }
    }
    ReleaseSRWLockExclusive(&hooksLock);
}

bool Forget(HHOOK hook) {
    bool found = false;
    AcquireSRWLockExclusive(&hooksLock);
    for (HHOOK& slot : keyboardHooks) {
        if (slot == hook) {
            slot = nullptr;
            found = true;
            break;
        }
    }
    ReleaseSRWLockExclusive(&hooksLock);
    return found;
}

void Tell(const char* event, HHOOK hook) {
    desktop::EventLine(event)
        .Number("pid", GetCurrentProcessId())
        .Number("hook", desktop::HandleNumber(hook))
        .Write();
}

}  // namespace

extern "C" {

HHOOK WINAPI CoreSetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE module, DWORD threadId) {
    // The phone takes no module for a low-level hook, whose procedure runs in the installing
    // thread; desktop Windows may refuse a system-wide hook without one.
    if (type == WH_KEYBOARD_LL && module == nullptr) module = GetModuleHandleW(nullptr);
    HHOOK hook = SetWindowsHookExW(type, proc, module, threadId);
    if (hook != nullptr && type == WH_KEYBOARD_LL) {
        Remember(hook);
        Tell(sim::events::kHookInstall, hook);
    }
    return hook;
}

LRESULT WINAPI CoreCallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(hook, code, wParam, lParam);
}

BOOL WINAPI CoreUnhookWindowsHookEx(HHOOK hook) {
    const BOOL removed = UnhookWindowsHookEx(hook);
    if (removed && Forget(hook)) Tell(sim::events::kHookRemove, hook);
    return removed;
}

}  // extern "C"
