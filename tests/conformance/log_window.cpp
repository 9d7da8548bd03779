// Windows that record every message they receive, for cases to compare with what Win32 sends.
#include <map>
#include <mutex>

#include "conformance/test_host.h"

namespace host {

namespace {

// Keeps a log and an optional handler for each window of one shared class. CreateLogWindow leaves
// the handler in a thread-local slot, and LogProc moves it into the window's record at the first
// message, which arrives before CreateWindowExW has returned the handle. LogProc then logs each
// message and asks the handler, falling back to DefWindowProcW. The query functions filter the log
// by message, and logMutex guards all records.
struct WindowRecord {
    std::vector<Received> received;
    Handler handler;
};

std::mutex logMutex;
std::map<HWND, WindowRecord> records;
// The handler of the window the calling thread is creating, until its first message.
thread_local Handler pendingHandler;

const WCHAR kLogClass[] = TEXT("ConformanceLog");

LRESULT CALLBACK LogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Handler handler;
    {
        std::lock_guard lock(logMutex);
        auto found = records.find(window);
        if (found == records.end()) {
            found = records.emplace(window, WindowRecord{}).first;
            found->second.handler = std::move(pendingHandler);
            // A moved-from handler need not be empty, so the slot is cleared explicitly.
            pendingHandler = nullptr;
        }
        found->second.received.push_back(Received{message, wParam, lParam});
        // Copied so that it can run without logMutex: a handler that sends a message or calls
        // SetHandler would otherwise lock it twice on one thread.
        handler = found->second.handler;
    }
    if (handler) {
        if (std::optional<LRESULT> answer = handler(window, message, wParam, lParam)) {
            return *answer;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterLogClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = LogProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = kLogClass;
        RegisterClassW(&windowClass);
    });
}

}  // namespace

HWND CreateLogWindow(DWORD style, DWORD exStyle, HWND parent, int x, int y, int width, int height,
                     LPCWSTR title, Handler handler) {
    RegisterLogClass();
    pendingHandler = std::move(handler);
    HWND window = CreateWindowExW(exStyle, kLogClass, title, style, x, y, width, height, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    // If creation fails before any message arrives, the handler is still in the slot and would go
    // to the next window.
    pendingHandler = nullptr;
    return window;
}

void SetHandler(HWND window, Handler handler) {
    std::lock_guard lock(logMutex);
    // Creates the record if the window has none yet.
    records[window].handler = std::move(handler);
}

std::vector<Received> ReceivedOf(HWND window, std::initializer_list<UINT> messages) {
    std::lock_guard lock(logMutex);
    std::vector<Received> result;
    auto found = records.find(window);
    if (found == records.end()) return result;
    for (const Received& received : found->second.received) {
        for (UINT wanted : messages) {
            if (received.message == wanted) {
                result.push_back(received);
                // Keeps a message from being added twice when the list names it twice.
                break;
            }
        }
    }
    return result;
}

std::vector<UINT> MessagesOf(HWND window, std::initializer_list<UINT> messages) {
    std::vector<UINT> result;
    // ReceivedOf takes logMutex itself, so it must not be held here.
    for (const Received& received : ReceivedOf(window, messages)) {
        result.push_back(received.message);
    }
    return result;
}

void ClearLog() {
    std::lock_guard lock(logMutex);
    // The records stay, since they hold the handlers; erasing one would leave its window without a
    // handler from the next message on.
    for (auto& [window, record] : records) record.received.clear();
}

}  // namespace host
