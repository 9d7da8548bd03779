#include "sim/hooks/hook_chain.h"

#include "sim/text/event_names.h"

namespace sim {

namespace {

// How long a hook may take to answer before it is passed over, in device time: desktop
// Windows allows at most this.
constexpr std::uint64_t kHookTimeoutUs = 1'000'000;

// A thread that is busy elsewhere and has not retrieved messages for this long is not
// responding.
constexpr std::uint32_t kNotRespondingMs = 5000;

bool Ended(Device& device, const DeviceThread* thread) {
    if (thread == nullptr) return true;
    if (thread->state == ThreadState::Exited || thread->state == ThreadState::Parked) return true;
    const DeviceProcess* process = device.Processes().Process(thread->pid);
    return process == nullptr || process->ended;
}

// Busy elsewhere, not waiting for messages or for an answer, and not having retrieved
// messages for a while (or ever).
bool NotResponding(Device& device, const DeviceThread& thread) {
    if (thread.state == ThreadState::WaitingForMessage ||
        thread.state == ThreadState::WaitingForReply) {
        return false;
    }
    return !thread.lastRetrieved.has_value() ||
           device.Now() - *thread.lastRetrieved > kNotRespondingMs;
}

// Calls a hook of the calling thread itself: at once, re-entering it if it is in a hook call.
LRESULT CallHere(ApiCall& call, const std::shared_ptr<HookCall>& hookCall) {
    DeviceThread& thread = call.thread();
    HOOKPROC proc = (*hookCall->chain)[hookCall->position]->proc;
    hookCall->state = HookCall::State::Running;
    thread.hookCalls.push_back(hookCall);
    LRESULT result = call.Unlocked([&] {
        return proc(hookCall->code, hookCall->wParam, reinterpret_cast<LPARAM>(&hookCall->record));
    });
    thread.hookCalls.pop_back();
    if (hookCall->state == HookCall::State::Running) {
        hookCall->state = HookCall::State::Answered;
        hookCall->result = result;
    }
    return result;
}

// Hands a hook call to its thread and waits for the answer. The hook's own time counts
// against the timeout; the time it spends waiting for other hooks' answers does not, so
// that only the hook that is slow is passed over.
LRESULT HandOver(HookWaiter& waiter, DeviceThread& owner,
                 const std::shared_ptr<HookCall>& hookCall) {
    Device& device = waiter.device();
    auto sent = std::make_shared<SentMessage>();
    sent->hookCall = hookCall;
    owner.queue.Send(sent);

    DeviceThread& self = waiter.thread();
    const ThreadState before = self.state;
    if (waiter.call() != nullptr) self.Enter(ThreadState::WaitingForReply);
    ++self.hookWaits;
    const std::uint32_t started = device.Now();
    std::uint64_t deadline = device.cpu.NowUs() + kHookTimeoutUs;
    bool slow = false;
    self.waitingFor = "the answer of a hook of thread " + std::to_string(owner.tid);
    for (;;) {
        waiter.Serve();
        if (hookCall->state == HookCall::State::Answered) break;
        if (Ended(device, &owner)) break;
        // Wakes for the answer, the end of the hook's thread, a change of what that thread
        // waits for, or something sent to the waiter.
        const HookCall::State seenState = hookCall->state;
        const bool seenOwnerWaits = owner.hookWaits > 0;
        auto wake = [&, seenState, seenOwnerWaits] {
            return hookCall->state != seenState || Ended(device, &owner) ||
                   (owner.hookWaits > 0) != seenOwnerWaits ||
                   (waiter.call() != nullptr && self.queue.HasSent());
        };
        if (hookCall->state == HookCall::State::Running && owner.hookWaits > 0) {
            waiter.Wait(wake, std::nullopt);
            deadline = device.cpu.NowUs() + kHookTimeoutUs;
            continue;
        }
        if (device.cpu.NowUs() >= deadline) {
            slow = true;
            break;
        }
        waiter.Wait(wake, deadline);
    }
    self.waitingFor.clear();
    --self.hookWaits;
    self.state = before;
    device.cpu.Changed();  // a waiter for this thread's own hook call counts time again
    if (hookCall->state == HookCall::State::Answered) return hookCall->result;

    if (hookCall->state == HookCall::State::Queued) owner.queue.Unsend(sent);
    hookCall->state = HookCall::State::Abandoned;
    if (slow) {
        const std::uint32_t pid = (*hookCall->chain)[hookCall->position]->pid;
        const std::uint32_t now = device.Now();
        device.Emit(now, events::kSlowHook,
                    {{"pid", std::int64_t{pid}}, {"ms", std::int64_t{now - started}}});
    }
    return 0;
}

// Calls the first hook from `start` on that is still installed; its answer, or 0 when none
// is left.
LRESULT CallHooksFrom(HookWaiter& waiter, const std::shared_ptr<const HookChain>& chain,
                      std::size_t start, int code, WPARAM wParam, const KBDLLHOOKSTRUCT& record) {
    Device& device = waiter.device();
    for (std::size_t i = start; i < chain->size(); ++i) {
        const std::shared_ptr<HookObject>& hook = (*chain)[i];
        if (!hook->installed) continue;
        DeviceThread* owner = device.Processes().Thread(hook->tid);
        // A hook left behind by a thread that has ended stays in the chain until it is
        // removed, and a hook of a thread that is not responding keeps its place; neither is
        // asked: the event goes on at once, and the hooks after it do not see it (as on
        // Wine). The calling thread takes its own hook's call in the wait it is in.
        if (Ended(device, owner)) return 0;
        if (owner != &waiter.thread() && NotResponding(device, *owner)) return 0;
        auto hookCall = std::make_shared<HookCall>();
        hookCall->chain = chain;
        hookCall->position = i;
        hookCall->code = code;
        hookCall->wParam = wParam;
        hookCall->record = record;
        // Only program threads install hooks, so the input thread always hands over.
        if (owner == &waiter.thread()) return CallHere(*waiter.call(), hookCall);
        return HandOver(waiter, *owner, hookCall);
    }
    return 0;
}

}  // namespace

void HookWaiter::Serve() {
    if (call_ != nullptr) serveSent_(*call_);
}

void HookWaiter::Wait(const DeviceCpu::WakeTest& wake, std::optional<std::uint64_t> untilUs) {
    if (call_ != nullptr) {
        call_->Wait(wake, untilUs);
    } else {
        device_.cpu.Block(lock_, thread_, wake, untilUs);
    }
}

LRESULT RunHookChain(HookWaiter& waiter, int code, WPARAM wParam, const KBDLLHOOKSTRUCT& record) {
    auto chain = std::make_shared<const HookChain>(waiter.device().Input().Hooks());
    return CallHooksFrom(waiter, chain, 0, code, wParam, record);
}

LRESULT CallNextHook(HookWaiter& waiter, int code, WPARAM wParam, LPARAM lParam) {
    DeviceThread& thread = waiter.thread();
    // Outside a hook call there is no chain to go on with; after its waiter went on without
    // it, the event has gone on already.
    if (thread.hookCalls.empty()) return 0;
    std::shared_ptr<HookCall> current = thread.hookCalls.back();
    if (current->state == HookCall::State::Abandoned) return 0;
    KBDLLHOOKSTRUCT record = current->record;
    if (lParam != 0) record = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    return CallHooksFrom(waiter, current->chain, current->position + 1, code, wParam, record);
}

void ServeHookCall(ApiCall& call, const std::shared_ptr<HookCall>& hookCall) {
    if (hookCall->state != HookCall::State::Queued) return;
    CallHere(call, hookCall);
    call.device().cpu.Changed();
}

}  // namespace sim
