// Kernel operations: named mutexes, threads, last error, time, libraries.
#include "sim/device/api_call.h"

using namespace sim;

namespace {

// The thread a handle names: (HANDLE)-2 is the calling thread's pseudo handle. Null when the
// handle is no thread's. The lock held, the handle's thread stays while the call runs.
DeviceThread* ThreadNamed(ApiCall& call, HANDLE handle) {
    // Tested ahead of the table, because the pseudo handle is a fixed number and not an entry
    // there.
    if (reinterpret_cast<std::intptr_t>(handle) == -2) return &call.thread();
    auto object = call.device().Handles().GetAs<ThreadObject>(handle, call.pid());
    return object ? object->thread.get() : nullptr;
}

}  // namespace

// Nothing on this device waits on a mutex, so ownership is not kept: a mutex is its name.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
    ApiCall call("CreateMutexW");
    call.Detail(TextArg(name));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    Device& device = call.device();
    std::shared_ptr<MutexObject> mutex;
    bool existed = false;
    // A null or empty name skips the lookup, so each such call makes a new mutex and never reports
    // ERROR_ALREADY_EXISTS.
    if (name != nullptr && name[0] != 0) {
        mutex = device.Handles().NamedMutex(name);
        existed = mutex != nullptr;
    }
    if (!mutex) {
        mutex = std::make_shared<MutexObject>();
        mutex->name = FromWide(name);
        device.Handles().NameMutex(mutex);
    }
    // An existing mutex gets a further handle too, so each successful call needs its own
    // CloseHandle.
    HANDLE handle = device.Handles().Add(mutex, call.pid());
    // Written on success as well, since the last error is the only sign of which case it was. The
    // first call for a name leaves ERROR_SUCCESS, a second one while the mutex is still known
    // leaves ERROR_ALREADY_EXISTS, and both return a handle.
    call.SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

DWORD WINAPI GetLastError() {
    ApiCall call("GetLastError");
    return call.thread().lastError;
}

void WINAPI SetLastError(DWORD error) {
    ApiCall call("SetLastError");
    call.SetLastError(error);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    ApiCall call("CloseHandle");
    call.Detail(HandleText(handle));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    // The pseudo handles of the calling process (-1) and thread (-2): nothing to close.
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    // These values are accepted without a table lookup, which would find no entry and fail the
    // call.
    if (value == -1 || value == -2) return TRUE;
    if (!call.device().Handles().Close(handle, call.pid())) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
    ApiCall call("Sleep");
    call.Detail(std::to_string(milliseconds));
    DeviceThread& thread = call.thread();
    // Kept so that the thread leaves with the state it came with, whichever branch below it takes.
    ThreadState before = thread.state;
    thread.Enter(ThreadState::Sleeping);
    // Zero gives up the processor once and sets no wake-up time.
    if (milliseconds == 0) {
        call.device().cpu.Yield(call.lock(), thread);
    } else {
        // Widened before multiplying: 5,000,000 ms is 5,000,000,000 us, which does not fit in 32
        // bits.
        call.SleepUntil(call.device().cpu.NowUs() + std::uint64_t{milliseconds} * 1000);
    }
    thread.state = before;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    ApiCall call("CreateThread");
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return nullptr;
    if (start == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Device& device = call.device();
    // `start` and `parameter` are captured by value, because the new thread may use them after
    // this call has returned. The routine's return value is passed on as the result of the
    // thread's body.
    auto thread = device.StartThread(
        call.pid(), [start, parameter] { return start(parameter); },
        (creationFlags & CREATE_SUSPENDED) != 0);
    auto object = std::make_shared<ThreadObject>();
    // The handle's object shares ownership of the thread, which is what lets ThreadNamed get from
    // a handle back to the thread.
    object->thread = thread;
    if (threadId != nullptr) *threadId = thread->tid;
    call.Detail(std::to_string(thread->tid));
    return device.Handles().Add(object, call.pid());
}

DWORD WINAPI ResumeThread(HANDLE thread) {
    ApiCall call("ResumeThread");
    call.Detail(HandleText(thread));
    DeviceThread* named = ThreadNamed(call, thread);
    if (named == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DeviceThread& resumed = *named;
    // Read before ResumeOnce changes it, because callers expect the earlier count: a thread
    // suspended twice returns 2. Failure is 0xFFFFFFFF, since 0 is a valid answer for a thread
    // that was not suspended.
    const DWORD before = resumed.suspendCount;
    resumed.ResumeOnce();
    return before;
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
    ApiCall call("SetThreadPriority");
    call.Detail(HandleText(thread) + ", " + std::to_string(priority));
    if (call.Failed(ERROR_INVALID_HANDLE)) return FALSE;
    DeviceThread* named = ThreadNamed(call, thread);
    if (named == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Relies on Windows CE's numbering, where TIME_CRITICAL is 0 and IDLE is 6, so a smaller
    // number is more urgent: 3 passes, -1 and 7 are refused. With the desktop values, 15 and -15,
    // this test would refuse every priority.
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    named->priority = priority;
    return TRUE;
}

// Failure returns a number far outside the range that SetThreadPriority accepts, so it cannot be
// taken for a priority set there.
int WINAPI GetThreadPriority(HANDLE thread) {
    ApiCall call("GetThreadPriority");
    DeviceThread* named = ThreadNamed(call, thread);
    if (named == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    }
    return named->priority;
}

DWORD WINAPI GetTickCount() {
    ApiCall call("GetTickCount");
    // PostMessageW stamps its messages from the same counter, so the two times can be compared.
    return call.device().TickCount();
}

DWORD WINAPI GetCurrentThreadId() {
    ApiCall call("GetCurrentThreadId");
    return call.thread().tid;
}

// Loads nothing from a file: it finds a module the device already has, by name, and returns that
// module's handle.
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    ApiCall call("LoadLibraryW");
    call.Detail(TextArg(fileName));
    if (call.Failed(ERROR_MOD_NOT_FOUND)) return nullptr;
    if (fileName != nullptr) {
        std::u16string name = fileName;
        // A path names the same library as its file name.
        auto slash = name.find_last_of(u"\\/");
        // For "\Windows\coredll.dll" the last separator is at index 8, so the name looked up
        // starts at 9: "coredll.dll". A name without a separator is used whole.
        if (slash != std::u16string::npos) name = name.substr(slash + 1);
        if (HMODULE handle = call.device().Modules().Named(name)) return handle;
    }
    call.SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR procName) {
    ApiCall call("GetProcAddressW");
    call.Detail(HandleText(module) + ", " + TextArg(procName));
    if (call.Failed(ERROR_PROC_NOT_FOUND)) return nullptr;
    const DeviceModule* loaded = call.device().Modules().Find(module);
    if (loaded == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal is a small number in place of a pointer and must not be read as a string. It
    // falls through to ERROR_PROC_NOT_FOUND, as a null or unknown name does.
    if (procName != nullptr && !IS_INTRESOURCE(procName)) {
        auto exported = loaded->exports.find(procName);
        if (exported != loaded->exports.end()) return exported->second;
    }
    call.SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
