#include "sim/device/api_call.h"

#if !defined(__EMSCRIPTEN__)
#include <execinfo.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

#if defined(__EMSCRIPTEN__)
// wasm gives no return addresses: the trace goes without.
std::vector<std::uintptr_t> CallStack() {
    return {};
}
#else
// Deep enough to reach from an operation through the program's helpers to the function that
// runs its loop or handles its message.
constexpr int kStackFrames = 16;

// The return addresses from the operation out, without this constructor's own frame.
std::vector<std::uintptr_t> CallStack() {
    void* frames[kStackFrames + 1];
    const int count = backtrace(frames, kStackFrames + 1);
    std::vector<std::uintptr_t> stack;
    for (int i = 1; i < count; ++i) stack.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
    return stack;
}
#endif

}  // namespace

ApiCall::ApiCall(const char* function) : device_(Device::Get()), lock_(device_.mutex) {
    thread_ = CurrentThread();
    if (thread_ == nullptr) {
        std::fprintf(stderr, "device: %s called from a host thread that is not a device thread\n",
                     function);
        std::abort();
    }
    device_.cpu.Charge(lock_, *thread_, function);
    ParkIfEnded();
    traceIndex_ = device_.Trace().Entries().size();
    TraceEntry entry;
    entry.pid = thread_->pid;
    entry.tid = thread_->tid;
    entry.t = device_.Now();
    entry.function = function;
    entry.at = std::chrono::steady_clock::now();
    if (device_.Trace().KeepsCallStacks()) entry.stack = CallStack();
    device_.Trace().Record(std::move(entry));
    std::optional<FaultOutcome> fault = device_.Faults().Check(function, thread_->pid);
    const std::uint32_t delayMs =
        (fault ? fault->delayMs : 0) + device_.Storage().DelayOf(function);
    if (fault && fault->delayMs == 0 && fault->leavesError) {
        leavesError_ = fault->leavesError;
    } else if (fault && fault->delayMs == 0) {
        fault_ = fault->error;
    }
    if (delayMs != 0) {
        // A slowed call (a busy device, a slow card): it waits, then goes on as usual.
        SleepUntil(device_.cpu.NowUs() + std::uint64_t{delayMs} * 1000);
    }
}

ApiCall::~ApiCall() {
    // Still under the lock: the lock is released after this. Last of all, after whatever the
    // call set, the error a fault leaves behind.
    if (leavesError_) thread_->lastError = *leavesError_;
    device_.Trace().Finish(traceIndex_);
}

bool ApiCall::Failed(DWORD usualError) {
    if (!fault_) return false;
    thread_->lastError = *fault_ != 0 ? *fault_ : usualError;
    device_.Trace().MarkFailed(traceIndex_);
    return true;
}

void ApiCall::Detail(std::string detail) {
    // Entries past the trace's bound are only counted.
    device_.Trace().SetDetail(traceIndex_, std::move(detail));
}

void ApiCall::Wait(DeviceCpu::WakeTest wake, std::optional<std::uint64_t> untilUs) {
    if (wake) {
        // The end of its process ends every wait.
        wake = [this, wake = std::move(wake)] {
            const DeviceProcess* process = device_.Processes().Process(thread_->pid);
            return process == nullptr || process->ended || wake();
        };
    }
    device_.cpu.Block(lock_, *thread_, wake, untilUs);
    ParkIfEnded();
}

void ApiCall::SleepUntil(std::uint64_t untilUs) {
    while (device_.cpu.NowUs() < untilUs) Wait([] { return false; }, untilUs);
}

void ApiCall::ParkIfEnded() {
    DeviceProcess* process = device_.Processes().Process(thread_->pid);
    if (process == nullptr || !process->ended) return;
    // Its process has been ended: like a terminated thread, it never returns to its code.
    thread_->Enter(ThreadState::Parked);
    device_.cpu.Park(lock_, *thread_);
}

std::string HandleText(const void* handle) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    return buffer;
}

std::string RectText(const RECT* rect) {
    if (rect == nullptr) return "NULL";
    return "{" + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
           std::to_string(rect->right) + "," + std::to_string(rect->bottom) + "}";
}

std::string TextArg(const WCHAR* text) {
    if (text == nullptr) return "NULL";
    if (IS_INTRESOURCE(text)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(text));
    return "\"" + Narrow(text) + "\"";
}

}  // namespace sim
