#include "sim/kernel/device_cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sim/kernel/device_thread.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// How far the real-time pace lets device time run ahead of the wall clock before the running
// thread waits for it.
constexpr std::uint64_t kRealTimeSlackUs = 2000;

// How often a dispatcher waiting for the processor back looks at the watchdog.
constexpr auto kWatchdogLook = std::chrono::milliseconds(100);

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// A seeded schedule may pass a ready thread over this often before it must go next.
constexpr int kPassedOverAtMost = 1;

}  // namespace

Pace PaceFromEnvironment() {
    const char* pace = std::getenv("QUORVEL_DEVICE_PACE");
    if (pace == nullptr) return Pace::Fast;
    const std::string name = pace;
    if (name == "free") return Pace::Free;
    if (name == "real") return Pace::RealTime;
    return Pace::Fast;
}

void DeviceCpu::Configure(Pace pace, std::optional<std::uint64_t> seed,
                          std::chrono::milliseconds watchdog) {
    pace_ = pace;
    watchdog_ = watchdog;
    // A free device runs on all of the host's cores.
    hostCore_.Choose(pace != Pace::Free);
    if (seed) chooser_.emplace(*seed);
    wallBase_ = Clock::now();
    if (pace == Pace::Free) freeClock_.Start();
}

void DeviceCpu::SetPace(Pace pace) {
    if (pace_ == Pace::Free || pace == Pace::Free) return;
    pace_ = pace;
    wallBase_ = Clock::now() - std::chrono::microseconds(nowUs_);
}

std::uint64_t DeviceCpu::WallUs() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wallBase_).count());
}

std::uint64_t DeviceCpu::NowUs() const {
    return Deterministic() ? nowUs_ : freeClock_.NowUs();
}

// --- Device threads ---------------------------------------------------------------------------

void DeviceCpu::Admit(DeviceThread& thread) {
    if (!Deterministic()) return;
    MakeReady(thread, false);
}

void DeviceCpu::AwaitFirstTurn(Lock& lock, DeviceThread& thread) {
    if (!Deterministic()) {
        freeClock_.Join(&thread);
        return;
    }
    WaitForTurn(lock, thread);
}

void DeviceCpu::Charge(Lock& lock, DeviceThread& thread, const char* function) {
    thread.lastCall = function;
    if (!Deterministic()) return;
    nowUs_ += kCallCostUs;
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
    } else if (nowUs_ - sliceStartUs_ >= kQuantumUs && ReadyAtOrAbove(thread.priority)) {
        MakeReady(thread, false);
        SwitchAway(lock, thread);
    }
}

void DeviceCpu::Block(Lock& lock, DeviceThread& thread, const WakeTest& wake,
                      std::optional<std::uint64_t> untilUs) {
    if (!Deterministic()) {
        // A wait by design: the time it spends here is not time the host kept from it.
        freeClock_.Pause(&thread);
        if (untilUs) {
            // The free clock may lag the wall: a deadline met on the wall alone is waited on.
            while (freeChanged_.wait_until(lock, freeClock_.EarliestWall(*untilUs)) ==
                       std::cv_status::timeout &&
                   freeClock_.NowUs() < *untilUs) {
            }
        } else {
            freeChanged_.wait(lock);
        }
        freeClock_.Resume(&thread);
        return;
    }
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

void DeviceCpu::Yield(Lock& lock, DeviceThread& thread) {
    if (!Deterministic()) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
        return;
    }
    MakeReady(thread, false);
    SwitchAway(lock, thread);
}

void DeviceCpu::Park(Lock& lock, DeviceThread& thread) {
    if (Deterministic()) {
        std::erase(ready_, &thread);
        std::erase(blocked_, &thread);
        if (current_ == &thread) Leave(thread);
        thread.cpuState = DeviceThread::CpuState::Gone;
    } else {
        freeClock_.Forget(&thread);
    }
    for (;;) freeChanged_.wait(lock);
}

void DeviceCpu::Leave(DeviceThread& thread) {
    if (!Deterministic()) {
        freeClock_.Forget(&thread);
        hostTurn_.notify_all();
        return;
    }
    thread.cpuState = DeviceThread::CpuState::Gone;
    thread.hasCpu = false;
    if (current_ == &thread) {
        current_ = nullptr;
        Signal(DispatchNext());
    }
}

void DeviceCpu::Changed() {
    if (!Deterministic()) {
        freeChanged_.notify_all();
        hostTurn_.notify_all();
        return;
    }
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

void DeviceCpu::BeginHostWork(DeviceThread& thread) {
    thread.inHostWork = true;
    thread.hostWorkSince = Clock::now();
    if (!Deterministic()) freeClock_.Pause(&thread);
}

void DeviceCpu::EndHostWork(Lock& lock, DeviceThread& thread) {
    thread.inHostWork = false;
    if (!Deterministic()) freeClock_.Resume(&thread);
    if (!Deterministic() || !thread.demoted) return;
    thread.demoted = false;
    std::erase(demoted_, &thread);
    MakeReady(thread, false);
    hostSignal_.Release();
    WaitForTurn(lock, thread);
}

void DeviceCpu::DemoteSlowHostWork() {
    if (holder_ != Holder::Thread || current_ == nullptr || !current_->inHostWork) return;
    if (Clock::now() - current_->hostWorkSince < kHostWorkPatience) return;
    DeviceThread& thread = *current_;
    thread.demoted = true;
    thread.hasCpu = false;
    thread.cpuState = DeviceThread::CpuState::Blocked;
    demoted_.push_back(&thread);
    current_ = nullptr;
    holder_ = Holder::Host;
}

// --- Scheduling -------------------------------------------------------------------------------

void DeviceCpu::MakeReady(DeviceThread& thread, bool atFront) {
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

bool DeviceCpu::ReadyAtOrAbove(int priority) const {
    // Lower numbers are higher priorities, as THREAD_PRIORITY_* has them on the phone.
    return std::any_of(ready_.begin(), ready_.end(),
                       [priority](const DeviceThread* t) { return t->priority <= priority; });
}

DeviceThread* DeviceCpu::TakeNextReady() {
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

void DeviceCpu::ReadyThoseDue() {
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

std::optional<std::uint64_t> DeviceCpu::NextDeadline() const {
    std::uint64_t next = kNever;
    for (const DeviceThread* t : blocked_) next = std::min(next, t->wakeAtUs);
    if (next == kNever) return std::nullopt;
    return next;
}

void DeviceCpu::SwitchAway(Lock& lock, DeviceThread& thread) {
    thread.hasCpu = false;
    current_ = nullptr;
    DeviceThread* next = DispatchNext();
    // Told with the lock released, so that it does not wake only to wait for the lock.
    lock.unlock();
    Signal(next);
    lock.lock();
    WaitForTurn(lock, thread);
}

DeviceThread* DeviceCpu::DispatchNext() {
    // Straight to the next ready thread, unless the dispatcher is due a look: nothing is
    // ready, the run's time is up, or its condition has not been asked for a while.
    ReadyThoseDue();
    if (!ready_.empty() && nowUs_ < limitUs_ && nowUs_ - lastLookUs_ < kLookEveryUs) {
        DeviceThread* next = TakeNextReady();
        GiveTo(*next);
        return next;
    }
    holder_ = Holder::Host;
    return nullptr;
}

void DeviceCpu::Signal(DeviceThread* next) {
    if (next != nullptr) {
        next->turnSignal.Release();
    } else {
        hostSignal_.Release();
    }
}

void DeviceCpu::WaitForTurn(Lock& lock, DeviceThread& thread) {
    while (!thread.hasCpu) {
        lock.unlock();
        thread.turnSignal.Acquire();
        lock.lock();
    }
    hostCore_.Follow();
    thread.cpuState = DeviceThread::CpuState::Running;
}

void DeviceCpu::WaitForHost(Lock& lock) {
    while (holder_ != Holder::Host) {
        lock.unlock();
        (void)hostSignal_.TryAcquireFor(kWatchdogLook);
        lock.lock();
        DemoteSlowHostWork();
        CheckRunningThread();
    }
}

void DeviceCpu::GiveTo(DeviceThread& thread) {
    thread.hasCpu = true;
    thread.cpuState = DeviceThread::CpuState::Running;
    current_ = &thread;
    holder_ = Holder::Thread;
    sliceStartUs_ = nowUs_;
    lastCallWall_ = Clock::now();
}

void DeviceCpu::WaitUntilWall(Lock& lock, std::condition_variable& cv, std::uint64_t deviceUs) {
    const Clock::time_point at = wallBase_ + std::chrono::microseconds(deviceUs);
    while (Clock::now() < at) cv.wait_until(lock, at);
}

void DeviceCpu::CheckRunningThread() const {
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

void DeviceCpu::ReportStalledHostWork() const {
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

// --- The driver -------------------------------------------------------------------------------

DeviceCpu::RunEnd DeviceCpu::Run(Lock& lock, const std::function<bool()>& done,
                                 std::uint64_t forUs) {
    lock.unlock();
    std::unique_lock turn(runTurn_);
    if (!Deterministic()) {
        const std::uint64_t now = freeClock_.NowUs();
        const std::uint64_t end = forUs > kNever - now ? kNever : now + forUs;
        for (;;) {
            if (done()) {
                lock.lock();
                return RunEnd::Done;
            }
            lock.lock();
            if (freeClock_.NowUs() >= end) return RunEnd::TimeUp;
            hostTurn_.wait_for(lock, std::chrono::milliseconds(10));
            lock.unlock();
        }
    }
    bool finished = done();
    lock.lock();
    if (finished) return RunEnd::Done;
    const std::uint64_t start = pace_ == Pace::RealTime ? std::max(nowUs_, WallUs()) : nowUs_;
    limitUs_ = forUs > kNever - start ? kNever : start + forUs;
    lastLookUs_ = nowUs_;
    running_ = true;
    hostCore_.Resume();
    struct Stopped {
        DeviceCpu& cpu;
        ~Stopped() {
            cpu.running_ = false;
            cpu.hostCore_.Pause();
        }
    } stopped{*this};
    std::optional<Clock::time_point> stalledSince;
    for (;;) {
        ReadyThoseDue();
        if (ready_.empty() && !demoted_.empty()) {
            // Host work is under way and nothing else is to run: device time stands still
            // for it, though not for good.
            if (!stalledSince) stalledSince = Clock::now();
            if (Clock::now() - *stalledSince > 3 * watchdog_) ReportStalledHostWork();
            hostCore_.Pause();
            lock.unlock();
            (void)hostSignal_.TryAcquireFor(kWatchdogLook);
            lock.lock();
            hostCore_.Resume();
            continue;
        }
        stalledSince.reset();
        if (ready_.empty()) {
            // Nothing to run: time goes on to the next deadline, or to the end of the run.
            const std::optional<std::uint64_t> next = NextDeadline();
            const std::uint64_t to = next && *next < limitUs_ ? *next : limitUs_;
            if (pace_ == Pace::RealTime) {
                hostCore_.Pause();
                WaitUntilWall(lock, hostTurn_, to);
                hostCore_.Resume();
            }
            nowUs_ = std::max(nowUs_, to);
            if (nowUs_ >= limitUs_) return RunEnd::TimeUp;
            continue;
        }
        if (nowUs_ >= limitUs_) return RunEnd::TimeUp;
        DeviceThread* next = TakeNextReady();
        GiveTo(*next);
        lock.unlock();
        Signal(next);
        lock.lock();
        WaitForHost(lock);
        lastLookUs_ = nowUs_;
        if (pace_ == Pace::Fast) hostCore_.Look();
        lock.unlock();
        finished = done();
        lock.lock();
        if (finished) return RunEnd::Done;
    }
}

}  // namespace sim
