// The low-level keyboard hook functions, which the program reaches through "coredll.dll", and
// keybd_event.
#include "sim/device/api_call.h"
#include "sim/hooks/hook_chain.h"
#include "sim/input/input_thread.h"
#include "sim/text/event_names.h"
#include "sim/window/window_procedure.h"

using namespace sim;

// Installs, chains and removes keyboard hooks, and feeds synthetic keys through them. One
// HookObject is shared by the device's input side, which holds it as a hook, and the handle table,
// through which UnhookWindowsHookEx finds it again. Removal has to undo both. Installing and
// removing each emit an event with the process and the handle, while CallNextHookEx and
// keybd_event run the chain on the calling thread through a HookWaiter.
HHOOK WINAPI SetWindowsHookExW(int hookType, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    ApiCall call("SetWindowsHookExW");
    call.Detail(std::to_string(hookType) + ", " + std::to_string(threadId));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    if (proc == nullptr) {
        call.SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // The device has one kind of hook: the system-wide low-level keyboard hook.
    if (hookType != WH_KEYBOARD_LL || threadId != 0) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto hook = std::make_shared<HookObject>();
    hook->proc = proc;
    hook->pid = call.pid();
    // The installing thread is recorded in the hook, although the caller had to pass thread 0 for
    // a system-wide hook.
    hook->tid = call.thread().tid;
    Device& device = call.device();
    device.Input().Install(hook);
    HHOOK handle = static_cast<HHOOK>(device.Handles().Add(hook, call.pid()));
    call.Detail(std::to_string(hookType) + ", " + std::to_string(threadId) + " -> " +
                HandleText(handle));
    device.Emit(events::kHookInstall,
                {{"pid", std::int64_t{call.pid()}}, {"hook", HandleNumber(handle)}});
    return handle;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    ApiCall call("CallNextHookEx");
    call.Detail(HandleText(hook));
    HookWaiter waiter(call, ServeSentMessages);
    // The handle serves only the trace above: the next hook is not chosen by it, so a wrong or
    // null handle is no error here.
    return CallNextHook(waiter, code, wParam, lParam);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK handle) {
    ApiCall call("UnhookWindowsHookEx");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_HOOK_HANDLE)) return FALSE;
    // Null gets a different error from a handle that names no hook, so this test must stay ahead
    // of the lookup.
    if (handle == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Device& device = call.device();
    auto hook = device.Handles().GetAs<HookObject>(handle, call.pid());
    if (!hook) {
        call.SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    // Cleared first, so whoever still holds the object can see that the hook is gone. The local
    // shared pointer keeps the object alive after the table drops its own.
    hook->installed = false;
    device.Input().Remove(hook);
    device.Handles().Close(handle, call.pid());
    device.Emit(events::kHookRemove,
                {{"pid", std::int64_t{call.pid()}}, {"hook", HandleNumber(handle)}});
    return TRUE;
}

void WINAPI keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo) {
    ApiCall call("keybd_event");
    call.Detail(std::to_string(virtualKey) + ", " + std::to_string(scanCode) + ", " +
                std::to_string(flags) + ", " + std::to_string(extraInfo));
    // Through the chain at once, on this thread, and delivered before it returns: inside a
    // hook call that re-enters the hook.
    HookWaiter waiter(call, ServeSentMessages);
    ProcessInputEvent(waiter, InputEvent{virtualKey, scanCode, flags, extraInfo, true});
}
