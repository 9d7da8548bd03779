// The free pace's clock on a made-up host: the wall less the largest share a device thread
// wanted to run and did not get, never below a tenth of the wall's pace; waits and forgotten
// threads do not hold it back.
#include "sim/kernel/free_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Two device threads on a host whose wall and processor times the test moves.
struct MadeUpHost {
    sim::FreeClock::Wall::time_point wall{1h};
    std::map<const void*, std::int64_t> cpuNs;
    sim::FreeClock clock{{[this] { return wall; }, [this](const void* t) { return cpuNs[t]; }}};
};

int a = 0;
int b = 0;

// One millisecond of the wall: how much of it each thread got on a core, and whether it
// waited by design (paused) meanwhile.
struct Millisecond {
    std::int64_t cpuA;
    std::int64_t cpuB;
    bool aWaits = false;
};

struct Case {
    const char* what;
    std::vector<Millisecond> pattern;  // repeated for 100 ms
    bool withB;
    std::uint64_t deviceUs;  // after the 100 ms
};

TEST(FreeClockTest, TheWallLessTheLargestShareHeldBack) {
    const Case cases[] = {
        {"a thread that runs whenever it wants", {{1'000'000, 0}}, false, 100'000},
        {"a thread given a quarter of a core", {{250'000, 0}}, false, 25'000},
        {"a thread that waits and gets no core", {{0, 0, true}}, false, 100'000},
        {"a thread held back for good: a tenth", {{0, 0}}, false, 10'000},
        {"two threads: the one held back more counts", {{1'000'000, 500'000}}, true, 50'000},
        // Always one of them held back: the clock stands, but for its tenth.
        {"two threads held back in turns", {{1'000'000, 0}, {0, 1'000'000}}, true, 10'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MadeUpHost host;
        host.clock.Start();
        host.clock.Join(&a);
        if (c.withB) host.clock.Join(&b);
        for (int ms = 0; ms < 100; ++ms) {
            const Millisecond& m = c.pattern[static_cast<std::size_t>(ms) % c.pattern.size()];
            if (m.aWaits) host.clock.Pause(&a);
            host.wall += 1ms;
            host.cpuNs[&a] += m.cpuA;
            host.cpuNs[&b] += m.cpuB;
            if (m.aWaits) host.clock.Resume(&a);
            host.clock.NowUs();
        }
        EXPECT_EQ(host.clock.NowUs(), c.deviceUs);
    }
}

TEST(FreeClockTest, AForgottenThreadNoLongerHoldsItBack) {
    MadeUpHost host;
    host.clock.Start();
    host.clock.Join(&a);
    host.wall += 10ms;  // no core at all
    EXPECT_EQ(host.clock.NowUs(), 1000u);
    host.clock.Forget(&a);
    host.wall += 10ms;
    EXPECT_EQ(host.clock.NowUs(), 11'000u);
}

TEST(FreeClockTest, ADeadlineIsNeverEarlierOnTheWallThanTheClockCanReachIt) {
    MadeUpHost host;
    host.clock.Start();
    host.clock.Join(&a);
    host.wall += 10ms;
    host.cpuNs[&a] += 5'000'000;  // half: 5 ms of device time
    EXPECT_EQ(host.clock.NowUs(), 5000u);
    EXPECT_EQ(host.clock.EarliestWall(8000), host.wall + 3ms);
    EXPECT_EQ(host.clock.EarliestWall(5000), host.wall);
    // Within the clock's resolution time stands: the next sample comes later.
    host.wall += 100us;
    host.cpuNs[&a] += 100'000;
    EXPECT_EQ(host.clock.NowUs(), 5000u);
}

}  // namespace
