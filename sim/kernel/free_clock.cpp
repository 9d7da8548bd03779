#include "sim/kernel/free_clock.h"

#include <pthread.h>

#include <algorithm>

namespace sim {

namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

// Samples closer than this keep the time of the one before: the clock's resolution.
constexpr nanoseconds kSampleEvery = std::chrono::microseconds(500);

// However much the threads are held back, the clock keeps this share of the wall's pace.
constexpr std::int64_t kSlowestOfTen = 1;

std::int64_t Ns(FreeClock::Wall::duration d) {
    return duration_cast<nanoseconds>(d).count();
}

}  // namespace

void FreeClock::Start() {
    std::lock_guard guard(mutex_);
    members_.clear();
    sampledAt_ = WallNow();
    deviceNs_ = 0;
}

std::int64_t FreeClock::CpuNs(const Member& member) const {
    if (host_.cpuNs) return host_.cpuNs(member.thread);
    timespec at{};
    if (!member.cpuClockKnown || ::clock_gettime(member.cpuClock, &at) != 0) return 0;
    return std::int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
}

FreeClock::Member* FreeClock::Find(const void* thread) {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [thread](const Member& m) { return m.thread == thread; });
    return it == members_.end() ? nullptr : &*it;
}

void FreeClock::Join(const void* thread) {
    Member member;
    member.thread = thread;
    member.cpuClockKnown =
        host_.cpuNs != nullptr || ::pthread_getcpuclockid(::pthread_self(), &member.cpuClock) == 0;
    member.cpuNs = CpuNs(member);
    std::lock_guard guard(mutex_);
    Sample(WallNow());
    member.wantsSince = WallNow();
    members_.push_back(member);
}

void FreeClock::Forget(const void* thread) {
    std::lock_guard guard(mutex_);
    // Its share up to now still counts: the stretch it wanted to run ends here.
    Sample(WallNow());
    std::erase_if(members_, [thread](const Member& m) { return m.thread == thread; });
}

void FreeClock::Pause(const void* thread) {
    std::lock_guard guard(mutex_);
    Member* member = Find(thread);
    if (member == nullptr || !member->wants) return;
    const Wall::time_point now = WallNow();
    member->wantedNs += Ns(now - std::max(member->wantsSince, sampledAt_));
    member->wants = false;
}

void FreeClock::Resume(const void* thread) {
    std::lock_guard guard(mutex_);
    Member* member = Find(thread);
    if (member == nullptr || member->wants) return;
    member->wants = true;
    member->wantsSince = WallNow();
}

void FreeClock::Sample(Wall::time_point now) {
    const std::int64_t passed = Ns(now - sampledAt_);
    if (passed < kSampleEvery.count()) return;
    std::int64_t heldBack = 0;
    for (Member& member : members_) {
        std::int64_t wanted = member.wantedNs;
        if (member.wants) wanted += Ns(now - std::max(member.wantsSince, sampledAt_));
        const std::int64_t cpu = CpuNs(member);
        if (member.cpuClockKnown) heldBack = std::max(heldBack, wanted - (cpu - member.cpuNs));
        member.cpuNs = cpu;
        member.wantedNs = 0;
    }
    heldBack = std::clamp<std::int64_t>(heldBack, 0, passed - passed * kSlowestOfTen / 10);
    deviceNs_ += static_cast<std::uint64_t>(passed - heldBack);
    sampledAt_ = now;
}

std::uint64_t FreeClock::NowUs() {
    std::lock_guard guard(mutex_);
    Sample(WallNow());
    return deviceNs_ / 1000;
}

FreeClock::Wall::time_point FreeClock::EarliestWall(std::uint64_t deviceUs) {
    std::lock_guard guard(mutex_);
    const Wall::time_point now = WallNow();
    Sample(now);
    const std::uint64_t deviceNow = deviceNs_ / 1000;
    if (deviceUs <= deviceNow) return now;
    // Measured from the last sample, which may be up to a resolution behind.
    return sampledAt_ + std::chrono::microseconds(deviceUs - deviceNow);
}

}  // namespace sim
