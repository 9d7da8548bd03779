#include "sim/kernel/deterministic_cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sim/kernel/device_cpu.h"
#include "sim/kernel/device_thread.h"

namespace sim {

namespace {

// How far the real-time pace lets device time run ahead of the wall clock before the running
// thread waits for it.
constexpr std::uint64_t kRealTimeSlackUs = 2000;

// How often a dispatcher waiting for the processor back looks at the watchdog.
constexpr auto kWatchdogLook = std::chrono::milliseconds(100);

// A seeded schedule may pass a ready thread over this often before it must go next.
constexpr int kPassedOverAtMost = 1;

}  // namespace

DeterministicCpu::DeterministicCpu(Pace pace, std::optional<std::uint64_t> seed,
                                   std::chrono::milliseconds watchdog)
    : pace_(pace), watchdog_(watchdog) {
    hostCore_.Choose(true);
    if (seed) chooser_.emplace(*seed);
}

void DeterministicCpu::SetPace(Pace pace) {
    if (pace == Pace::Free) return;
    pace_ = pace;
    wallBase_ = Clock::now() - std::chrono::microseconds(nowUs_);
}

// --- Device threads ---------------------------------------------------------------------------

void DeterministicCpu::Admit(DeviceThread& thread) {
    MakeReady(thread, false);
}

void DeterministicCpu::AwaitFirstTurn(Lock& lock, DeviceThread& thread) {
    WaitForTurn(lock, thread);
}

void DeterministicCpu::Charge(Lock& lock, DeviceThread& thread, const char* function) {
    thread.lastCall = function;
    nowUs_ += DeviceCpu::kCallCostUs;
    lastCallWall_ = Clock::now();
    if (pace_ == Pace::RealTime && nowUs_ > WallUs() + kRealTimeSlackUs) {
        WaitUntilWall(lock, thread.turn, nowUs_);
    }
    ReadyThoseDue();
    const bool outOfTime = nowUs_ >= limitUs_;
    const bool higherReady = ReadyAtOrAbove(thread.priority - 1);
    if (outOfTime || higherReady) {
        // Preempted: it goes on first once the processor is back for its priority.
        MakeReady(thread, true);
        SwitchAway(lock, thread);
    } else if (nowUs_ - sliceStartUs_ >= DeviceCpu::kQuantumUs && ReadyAtOrAbove(thread.priority)) {
        MakeReady(thread, false);
        SwitchAway(lock, thread);
    }
}

void DeterministicCpu::Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
                             std::optional<std::uint64_t> untilUs) {
    if (wake && wake()) {
        // What it would wait for is there already: only the rest of its turn goes.
        MakeReady(thread, false);
    } else {
        thread.wake = wake;
        thread.wakeAtUs = untilUs.value_or(kNever);
        thread.cpuState = DeviceThread::CpuState::Blocked;
        blocked_.push_back(&thread);
    }
    SwitchAway(lock, thread);
}

void DeterministicCpu::Yield(Lock& lock, DeviceThread& thread) {
    MakeReady(thread, false);
    SwitchAway(lock, thread);
}

void DeterministicCpu::Park(Lock& lock, DeviceThread& thread) {
    std::erase(ready_, &thread);
    std::erase(blocked_, &thread);
    if (current_ == &thread) Leave(thread);
    thread.cpuState = DeviceThread::CpuState::Gone;
    for (;;) neverWoken_.wait(lock);
}

void DeterministicCpu::Leave(DeviceThread& thread) {
    thread.cpuState = DeviceThread::CpuState::Gone;
    thread.hasCpu = false;
    if (current_ == &thread) {
        current_ = nullptr;
        Signal(DispatchNext());
    }
}

void DeterministicCpu::Changed() {
    for (auto it = blocked_.begin(); it != blocked_.end();) {
        DeviceThread* thread = *it;
        if (thread->wake && !thread->wake()) {
            ++it;
            continue;
        }
        it = blocked_.erase(it);
        MakeReady(*thread, false);
    }
}

void DeterministicCpu::BeginHostWork(DeviceThread& thread) {
    thread.inHostWork = true;
    thread.hostWorkSince = Clock::now();
}

void DeterministicCpu::EndHostWork(Lock& lock, DeviceThread& thread) {
    thread.inHostWork = false;
    if (!thread.demoted) return;
    thread.demoted = false;
    std::erase(demoted_, &thread);
    MakeReady(thread, false);
    hostSignal_.Release();
    WaitForTurn(lock, thread);
}

// --- The ready line ---------------------------------------------------------------------------

void DeterministicCpu::MakeReady(DeviceThread& thread, bool atFront) {
    thread.cpuState = DeviceThread::CpuState::Ready;
    thread.wake = nullptr;
    thread.wakeAtUs = kNever;
    thread.passedOver = 0;
    if (atFront) {
        ready_.push_front(&thread);
    } else {
        ready_.push_back(&thread);
    }
}

bool DeterministicCpu::ReadyAtOrAbove(int priority) const {
    // Lower numbers are higher priorities, as THREAD_PRIORITY_* has them on the phone.
    return std::any_of(ready_.begin(), ready_.end(),
                       [priority](const DeviceThread* t) { return t->priority <= priority; });
}

DeviceThread* DeterministicCpu::TakeNextReady() {
    if (ready_.empty()) return nullptr;
    int best = ready_.front()->priority;
    for (const DeviceThread* t : ready_) best = std::min(best, t->priority);
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        if (ready_[i]->priority == best) candidates.push_back(i);
    }
    // In order of becoming ready, unless a seed varies the schedule. Even then the phone's
    // round robin stays fair: a thread passed over once goes next, so that a busy thread of
    // its priority delays it by one quantum at most, as on the phone.
    std::size_t pick = candidates.front();
    if (chooser_) {
        auto overdue = std::find_if(candidates.begin(), candidates.end(), [this](std::size_t i) {
            return ready_[i]->passedOver >= kPassedOverAtMost;
        });
        pick =
            overdue != candidates.end() ? *overdue : candidates[(*chooser_)() % candidates.size()];
        for (std::size_t i : candidates) {
            if (i != pick) ++ready_[i]->passedOver;
        }
    }
    DeviceThread* thread = ready_[pick];
    ready_.erase(ready_.begin() + static_cast<std::ptrdiff_t>(pick));
    return thread;
}

void DeterministicCpu::ReadyThoseDue() {
    for (;;) {
        auto due = std::min_element(
            blocked_.begin(), blocked_.end(),
            [](const DeviceThread* a, const DeviceThread* b) { return a->wakeAtUs < b->wakeAtUs; });
        if (due == blocked_.end() || (*due)->wakeAtUs > nowUs_) return;
        DeviceThread* thread = *due;
        blocked_.erase(due);
        MakeReady(*thread, false);
    }
}

std::optional<std::uint64_t> DeterministicCpu::NextDeadline() const {
    std::uint64_t next = kNever;
    for (const DeviceThread* t : blocked_) next = std::min(next, t->wakeAtUs);
    if (next == kNever) return std::nullopt;
    return next;
}

// --- Handing the processor on -----------------------------------------------------------------

void DeterministicCpu::SwitchAway(Lock& lock, DeviceThread& thread) {
    thread.hasCpu = false;
    current_ = nullptr;
    DeviceThread* next = DispatchNext();
    // Told with the lock released, so that it does not wake only to wait for the lock.
    lock.unlock();
    Signal(next);
    lock.lock();
    WaitForTurn(lock, thread);
}

DeviceThread* DeterministicCpu::DispatchNext() {
    // Straight to the next ready thread, unless the dispatcher is due a look: nothing is
    // ready, the run's time is up, or its condition has not been asked for a while.
    ReadyThoseDue();
    if (!ready_.empty() && nowUs_ < limitUs_ && nowUs_ - lastLookUs_ < DeviceCpu::kLookEveryUs) {
        DeviceThread* next = TakeNextReady();
        GiveTo(*next);
        return next;
    }
    holder_ = Holder::Host;
    return nullptr;
}

void DeterministicCpu::Signal(DeviceThread* next) {
    if (next != nullptr) {
        next->turnSignal.Release();
    } else {
        hostSignal_.Release();
    }
}

void DeterministicCpu::WaitForTurn(Lock& lock, DeviceThread& thread) {
    while (!thread.hasCpu) {
        lock.unlock();
        thread.turnSignal.Acquire();
        lock.lock();
    }
    hostCore_.Follow();
    thread.cpuState = DeviceThread::CpuState::Running;
}

void DeterministicCpu::GiveTo(DeviceThread& thread) {
    thread.hasCpu = true;
    thread.cpuState = DeviceThread::CpuState::Running;
    current_ = &thread;
    holder_ = Holder::Thread;
    sliceStartUs_ = nowUs_;
    lastCallWall_ = Clock::now();
}

// --- The driver -------------------------------------------------------------------------------

CpuMode::RunEnd DeterministicCpu::Run(Lock& lock, const std::function<bool()>& done,
                                      std::uint64_t forUs) {
    lock.unlock();
    std::unique_lock turn(runTurn_);
    const bool finished = done();
    lock.lock();
    if (finished) return RunEnd::Done;
    BeginRun(forUs);
    struct Stopped {
        HostCore& core;
        ~Stopped() { core.Pause(); }
    } stopped{hostCore_};
    std::optional<Clock::time_point> stalledSince;
    for (;;) {
        ReadyThoseDue();
        if (ready_.empty() && !demoted_.empty()) {
            AwaitHostWork(lock, stalledSince);
            continue;
        }
        stalledSince.reset();
        if (ready_.empty()) {
            PassIdleTime(lock);
            if (nowUs_ >= limitUs_) return RunEnd::TimeUp;
            continue;
        }
        if (nowUs_ >= limitUs_) return RunEnd::TimeUp;
        RunThreadsUntilALook(lock);
        if (Asked(lock, done)) return RunEnd::Done;
    }
}

bool DeterministicCpu::Asked(Lock& lock, const std::function<bool()>& done) {
    lock.unlock();
    const bool finished = done();
    lock.lock();
    return finished;
}

void DeterministicCpu::BeginRun(std::uint64_t forUs) {
    const std::uint64_t start = pace_ == Pace::RealTime ? std::max(nowUs_, WallUs()) : nowUs_;
    limitUs_ = forUs > kNever - start ? kNever : start + forUs;
    lastLookUs_ = nowUs_;
    hostCore_.Resume();
}

void DeterministicCpu::AwaitHostWork(Lock& lock, std::optional<Clock::time_point>& stalledSince) {
    if (!stalledSince) stalledSince = Clock::now();
    if (Clock::now() - *stalledSince > 3 * watchdog_) ReportStalledHostWork();
    hostCore_.Pause();
    lock.unlock();
    (void)hostSignal_.TryAcquireFor(kWatchdogLook);
    lock.lock();
    hostCore_.Resume();
}

void DeterministicCpu::PassIdleTime(Lock& lock) {
    const std::optional<std::uint64_t> next = NextDeadline();
    const std::uint64_t to = next && *next < limitUs_ ? *next : limitUs_;
    if (pace_ == Pace::RealTime) {
        hostCore_.Pause();
        WaitUntilWall(lock, hostTurn_, to);
        hostCore_.Resume();
    }
    nowUs_ = std::max(nowUs_, to);
}

void DeterministicCpu::RunThreadsUntilALook(Lock& lock) {
    DeviceThread* next = TakeNextReady();
    GiveTo(*next);
    lock.unlock();
    Signal(next);
    lock.lock();
    WaitForHost(lock);
    lastLookUs_ = nowUs_;
    if (pace_ == Pace::Fast) hostCore_.Look();
}

void DeterministicCpu::WaitForHost(Lock& lock) {
    while (holder_ != Holder::Host) {
        lock.unlock();
        (void)hostSignal_.TryAcquireFor(kWatchdogLook);
        lock.lock();
        DemoteSlowHostWork();
        CheckRunningThread();
    }
}

// --- Real time --------------------------------------------------------------------------------

std::uint64_t DeterministicCpu::WallUs() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wallBase_).count());
}

void DeterministicCpu::WaitUntilWall(Lock& lock, std::condition_variable& cv,
                                     std::uint64_t deviceUs) {
    const Clock::time_point at = wallBase_ + std::chrono::microseconds(deviceUs);
    while (Clock::now() < at) cv.wait_until(lock, at);
}

// --- The watchdogs ----------------------------------------------------------------------------

void DeterministicCpu::DemoteSlowHostWork() {
    if (holder_ != Holder::Thread || current_ == nullptr || !current_->inHostWork) return;
    if (Clock::now() - current_->hostWorkSince < DeviceCpu::kHostWorkPatience) return;
    DeviceThread& thread = *current_;
    thread.demoted = true;
    thread.hasCpu = false;
    thread.cpuState = DeviceThread::CpuState::Blocked;
    demoted_.push_back(&thread);
    current_ = nullptr;
    holder_ = Holder::Host;
}

void DeterministicCpu::CheckRunningThread() const {
    if (holder_ != Holder::Thread || current_ == nullptr || current_->inHostWork) return;
    const auto held = Clock::now() - lastCallWall_;
    if (held < watchdog_) return;
    std::fprintf(
        stderr,
        "device: thread %u of process %u has run %lld s of host time without a platform "
        "call (its latest: %s); it holds the device's one processor for good\n",
        current_->tid, current_->pid,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(held).count()),
        current_->lastCall);
    std::fflush(stderr);
    std::_Exit(3);
}

void DeterministicCpu::ReportStalledHostWork() const {
    std::fprintf(stderr,
                 "device: nothing has run for %lld s of host time while host work (a save to "
                 "the host's disk) did not end:",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::seconds>(3 * watchdog_).count()));
    for (const DeviceThread* thread : demoted_) {
        std::fprintf(stderr, " thread %u of process %u in %s;", thread->tid, thread->pid,
                     thread->lastCall);
    }
    std::fprintf(stderr, " the run ends\n");
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace sim
