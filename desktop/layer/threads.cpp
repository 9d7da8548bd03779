// Threads the program starts, in the event log: "thread-start" before the thread can run and
// "thread-end" once its procedure has returned, so that whoever waits for the program to have
// nothing left to do also waits for a thread that has not made its window yet.
#include "event_log.h"
#include "layer.h"
#include "sim/text/event_names.h"

namespace {

struct ThreadStart {
    LPTHREAD_START_ROUTINE procedure;
    LPVOID parameter;
};

void WriteThreadEvent(const char* event) {
    desktop::EventLine(event).Number("pid", GetCurrentProcessId()).Write();
}

DWORD WINAPI RunLoggedThread(LPVOID given) {
    const ThreadStart start = *static_cast<ThreadStart*>(given);
    HeapFree(GetProcessHeap(), 0, given);
    const DWORD code = start.procedure(start.parameter);
    WriteThreadEvent(sim::events::kThreadEnd);
    return code;
}

}  // namespace

extern "C" HANDLE WINAPI DesktopCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                                             LPTHREAD_START_ROUTINE procedure, LPVOID parameter,
                                             DWORD flags, LPDWORD threadId) {
    auto* start = static_cast<ThreadStart*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart)));
    if (start == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *start = ThreadStart{procedure, parameter};
    WriteThreadEvent(sim::events::kThreadStart);
    HANDLE thread = CreateThread(security, stackSize, RunLoggedThread, start, flags, threadId);
    if (thread == nullptr) {
        const DWORD error = GetLastError();
        HeapFree(GetProcessHeap(), 0, start);
        WriteThreadEvent(sim::events::kThreadEnd);
        SetLastError(error);
    }
    return thread;
}
