#include "sim/kernel/host_core.h"

#include <pthread.h>

#include <ctime>
#include <thread>

namespace sim {

namespace {

// How much run time a judgement of the core takes in, and the share of it the device must
// have had to stay.
constexpr auto kJudgedOver = std::chrono::milliseconds(100);
constexpr double kFairShare = 0.5;

// A browser's workers have no cores to pin to: there the device never pins (Choose).
void PinTo(const cpu_set_t& set) {
#if defined(__EMSCRIPTEN__)
    (void)set;
#else
    // Only a matter of speed: where it cannot be had, the device runs as well elsewhere.
    (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);
#endif
}

int CurrentCore() {
#if defined(__EMSCRIPTEN__)
    return -1;
#else
    return sched_getcpu();
#endif
}

}  // namespace

void HostCore::Choose(bool pin) {
#if defined(__EMSCRIPTEN__)
    (void)pin;
#else
    if (!pin || sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
    core_ = CurrentCore();
#endif
}

void HostCore::Follow() const {
    static thread_local int followed = -1;
    const int moves = moves_.load();
    if (core_ < 0 || followed == moves) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core_.load(), &set);
    PinTo(set);
    followed = moves;
}

std::chrono::nanoseconds HostCore::ProcessCpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void HostCore::Resume() {
    if (core_ < 0) return;
    Follow();
    runWallStart_ = Clock::now();
    runCpuStart_ = ProcessCpu();
}

void HostCore::Pause() {
    if (core_ < 0) return;
    wall_ += Clock::now() - runWallStart_;
    cpu_ += ProcessCpu() - runCpuStart_;
}

void HostCore::Look() {
    if (core_ < 0) return;
    Pause();
    Resume();
    if (wall_ < kJudgedOver) return;
    const double share =
        std::chrono::duration<double>(cpu_).count() / std::chrono::duration<double>(wall_).count();
    wall_ = {};
    cpu_ = {};
    if (share < kFairShare) Move();
}

void HostCore::Move() {
    // Free for a moment, the dispatcher is put where the host has room; the device's threads
    // follow at their next turn.
    PinTo(allowed_);
    // A short sleep: waking, it is placed on a core with room.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    core_ = CurrentCore();
    ++moves_;
    Follow();
    runWallStart_ = Clock::now();
    runCpuStart_ = ProcessCpu();
}

}  // namespace sim
