#include "sim/kernel/free_cpu.h"

#include <thread>

namespace sim {

namespace {

// How often the driver's Run looks at the clock when nothing changes.
constexpr auto kRunLooksEvery = std::chrono::milliseconds(10);

}  // namespace

FreeCpu::FreeCpu() {
    clock_.Start();
}

void FreeCpu::AwaitFirstTurn(Lock&, DeviceThread& thread) {
    clock_.Join(&thread);
}

void FreeCpu::Block(Lock& lock, DeviceThread& thread, const WakeTest&,
                    std::optional<std::uint64_t> untilUs) {
    // A wait by design: the time it spends here is not time the host kept from it. Its caller
    // asks again what it waits for, so any change ends the wait.
    clock_.Pause(&thread);
    if (untilUs) {
        // The free clock may lag the wall: a deadline met on the wall alone is waited on.
        while (changed_.wait_until(lock, clock_.EarliestWall(*untilUs)) ==
                   std::cv_status::timeout &&
               clock_.NowUs() < *untilUs) {
        }
    } else {
        changed_.wait(lock);
    }
    clock_.Resume(&thread);
}

void FreeCpu::Yield(Lock& lock, DeviceThread&) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
}

void FreeCpu::Park(Lock& lock, DeviceThread& thread) {
    clock_.Forget(&thread);
    for (;;) changed_.wait(lock);
}

void FreeCpu::Leave(DeviceThread& thread) {
    clock_.Forget(&thread);
    hostTurn_.notify_all();
}

void FreeCpu::Changed() {
    changed_.notify_all();
    hostTurn_.notify_all();
}

void FreeCpu::BeginHostWork(DeviceThread& thread) {
    clock_.Pause(&thread);
}

void FreeCpu::EndHostWork(Lock&, DeviceThread& thread) {
    clock_.Resume(&thread);
}

CpuMode::RunEnd FreeCpu::Run(Lock& lock, const std::function<bool()>& done, std::uint64_t forUs) {
    lock.unlock();
    std::unique_lock turn(runTurn_);
    const std::uint64_t now = clock_.NowUs();
    const std::uint64_t end = forUs > kNever - now ? kNever : now + forUs;
    for (;;) {
        if (done()) {
            lock.lock();
            return RunEnd::Done;
        }
        lock.lock();
        if (clock_.NowUs() >= end) return RunEnd::TimeUp;
        hostTurn_.wait_for(lock, kRunLooksEvery);
        lock.unlock();
    }
}

}  // namespace sim
