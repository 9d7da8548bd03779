// The free pace's clock: the wall clock, but standing still while the host keeps a device
// thread from running.
//
// On the free pace every device thread runs at once on the host's cores, and the hook's
// 1000 ms, the 5 s "not responding" rule and the tests' waits are measured on this clock. On
// the bare wall clock a loaded host makes a hook slow that only waited for a core. So each
// device thread's time counts twice: the wall time it wanted to run (outside its waits) and
// the processor time it got (its thread's CPU clock). What it wanted and did not get, the
// largest such share among the threads, is taken off the wall time that passed. A thread that
// waits for the device lock counts as held back too: on the phone it would not have run
// either. The clock still goes on at a tenth of the wall's pace at least, so that a thread
// held back for good cannot stop every wait of the device.
//
// Its own lock guards it. Device threads ask it with the device lock held, so that lock adds
// no ordering of their code that ThreadSanitizer would not have seen anyway.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

class FreeClock {
  public:
    using Wall = std::chrono::steady_clock;

    // Where it reads the wall and a thread's processor time: the host's own unless a test
    // gives its own (then `cpuNs` is asked with the thread given to Join).
    struct Host {
        std::function<Wall::time_point()> now;
        std::function<std::int64_t(const void* thread)> cpuNs;
    };
    FreeClock() = default;
    explicit FreeClock(Host host) : host_(std::move(host)) {}

    // Device time 0 from now on; every thread forgotten.
    void Start();
    // On the thread's own host thread, before it runs device code: it wants to run from now.
    void Join(const void* thread);
    // It no longer runs (its body returned, its process parked it).
    void Forget(const void* thread);
    // It waits by design (a wait of the device, host work) until Resume.
    void Pause(const void* thread);
    void Resume(const void* thread);

    std::uint64_t NowUs();
    // The earliest wall time at which the clock can reach `deviceUs`: it never runs faster
    // than the wall.
    Wall::time_point EarliestWall(std::uint64_t deviceUs);

  private:
    struct Member {
        const void* thread = nullptr;
        clockid_t cpuClock{};
        bool cpuClockKnown = false;
        bool wants = true;  // outside its waits
        Wall::time_point wantsSince{};
        std::int64_t wantedNs = 0;  // since the last sample, besides the stretch under way
        std::int64_t cpuNs = 0;     // its CPU clock at the last sample
    };
    Wall::time_point WallNow() const { return host_.now ? host_.now() : Wall::now(); }
    std::int64_t CpuNs(const Member& member) const;
    Member* Find(const void* thread);
    void Sample(Wall::time_point now);

    Host host_;
    std::mutex mutex_;
    std::vector<Member> members_;
    Wall::time_point sampledAt_{};
    std::uint64_t deviceNs_ = 0;
};

}  // namespace sim
