// One thread of a device process: a host thread with the device's per-thread state.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "sim/kernel/turn_signal.h"
#include "sim/kernel/waiters.h"

namespace sim {

struct HookCall;

enum class ThreadState {
    Running,
    WaitingForMessage,  // blocked in a message wait: idle unless something is queued
    Sleeping,
    WaitingForReply,  // blocked in a cross-thread SendMessageW or for a hook's answer
    Parked,           // its process has ended; it never runs program code again
    Exited,
    Suspended,  // made suspended, not yet resumed: its body has not begun
};

struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    // Set: a call of one of the thread's hook procedures instead of a message. Both kinds
    // share one queue, so that the thread takes them in the order they came.
    std::shared_ptr<HookCall> hookCall;
    // Those of the queue it was sent to (MessageQueue::Send), told of the answer: the
    // sender waits for it.
    Waiters waiters;

    void Answer(LRESULT value) {
        result = value;
        done = true;
        waiters.Tell();
    }
};

// A thread's messages. Whatever comes in tells the processor, for the thread may wait for it;
// only the thread itself takes messages out, and nobody waits for that.
class MessageQueue {
  public:
    MessageQueue() = default;
    explicit MessageQueue(Waiters waiters) : waiters_(waiters) {}

    // --- In, from any thread -------------------------------------------------------------
    void Post(const MSG& msg) {
        posted_.push_back(msg);
        waiters_.Tell();
    }
    // Key messages: taken after the posted ones. Not told here: an event's key messages are
    // told once its delivery is done (DeviceInput::Finished, or the answer of the hook that
    // made the event with keybd_event), and telling at each would reorder seeded schedules.
    void PostInput(const MSG& msg) { input_.push_back(msg); }
    void Send(std::shared_ptr<SentMessage> sent) {
        sent->waiters = waiters_;
        sent_.push_back(std::move(sent));
        waiters_.Tell();
    }
    void PostQuit(int code) {
        quitPosted_ = true;
        quitCode_ = code;
        waiters_.Tell();
    }

    // --- Out, by the queue's thread --------------------------------------------------------
    bool HasSent() const { return !sent_.empty(); }
    // The oldest sent message, taken; null when none waits.
    std::shared_ptr<SentMessage> TakeSent() {
        if (sent_.empty()) return nullptr;
        std::shared_ptr<SentMessage> sent = std::move(sent_.front());
        sent_.pop_front();
        return sent;
    }
    // A sent message its sender no longer waits for.
    void Unsend(const std::shared_ptr<SentMessage>& sent) { std::erase(sent_, sent); }
    // The first posted (or key) message that `matches` accepts, taken when `take`.
    template <typename Matches>
    std::optional<MSG> FirstPosted(Matches&& matches, bool take) {
        return First(posted_, matches, take);
    }
    template <typename Matches>
    std::optional<MSG> FirstInput(Matches&& matches, bool take) {
        return First(input_, matches, take);
    }
    const std::deque<MSG>& Input() const { return input_; }
    template <typename Matches>
    void DropPosted(Matches&& matches) {
        std::erase_if(posted_, matches);
    }
    // The quit code when a quit is posted, taken when `take`.
    std::optional<int> Quit(bool take) {
        if (!quitPosted_) return std::nullopt;
        if (take) quitPosted_ = false;
        return quitCode_;
    }

  private:
    template <typename Matches>
    static std::optional<MSG> First(std::deque<MSG>& from, Matches& matches, bool take) {
        for (auto it = from.begin(); it != from.end(); ++it) {
            if (!matches(*it)) continue;
            const MSG msg = *it;
            if (take) from.erase(it);
            return msg;
        }
        return std::nullopt;
    }

    Waiters waiters_;
    std::deque<MSG> posted_;
    std::deque<MSG> input_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    bool quitPosted_ = false;
    int quitCode_ = 0;
};

struct DeviceThread {
    std::uint32_t tid = 0;
    std::uint32_t pid = 0;  // the process it belongs to
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD lastError = 0;
    ThreadState state = ThreadState::Running;
    // Into a wait, or parked for good: told to the processor, for the driver's wait for idle
    // and a sender's or a hook caller's wait look for it. Back to running is a plain
    // assignment: nobody waits for a thread to be busy.
    void Enter(ThreadState waitOrParked) {
        state = waitOrParked;
        waiters.Tell();
    }
    Waiters waiters;  // the processor's (ProcessTable::AddThread)
    MessageQueue queue;
    // The filter of the message wait the thread is in (WaitingForMessage).
    HWND waitWindow = nullptr;
    UINT waitMin = 0;
    UINT waitMax = 0;
    // When it last retrieved messages (GetMessageW, PeekMessageW); never, until it does.
    std::optional<std::uint32_t> lastRetrieved;
    bool isInputThread = false;
    // The hook calls it is making, innermost last: CallNextHookEx goes on from the last.
    std::vector<std::shared_ptr<HookCall>> hookCalls;
    // How many hook answers it is waiting for (nested waits count each).
    int hookWaits = 0;
    DWORD exitCode = 0;
    DWORD suspendCount = 0;  // above 0: it waits for ResumeThread before its body begins
    // ResumeThread's count down: at 0 its body may begin, which is told to the processor.
    void ResumeOnce() {
        if (suspendCount > 0 && --suspendCount == 0) waiters.Tell();
    }
    std::uint32_t randState = 1;  // the runtime's generator, as if seeded with 1
    // What it waits for, in the words of a report on threads that wait for good; empty
    // while it waits for nothing in particular.
    std::string waitingFor;

    // --- The device processor's view of it (sim/kernel/device_cpu.h) ----------------------
    enum class CpuState { Ready, Running, Blocked, Gone };
    CpuState cpuState = CpuState::Ready;
    bool hasCpu = false;
    std::condition_variable turn;  // the real-time pace's waits for the wall clock
    TurnSignal turnSignal;         // its turn has come
    std::function<bool()> wake;    // while blocked: what ends the wait early
    std::uint64_t wakeAtUs = std::numeric_limits<std::uint64_t>::max();
    const char* lastCall = "(none yet)";  // its latest platform call
    // Seeded schedules only: how often a thread of its priority went first while it was
    // ready.
    int passedOver = 0;
    // In host work (a save to the host's disk) since `hostWorkSince`; `demoted` once the
    // processor went on without it.
    bool inHostWork = false;
    bool demoted = false;
    std::chrono::steady_clock::time_point hostWorkSince{};
};

}  // namespace sim
