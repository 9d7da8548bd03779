// The device's one processor and its clock: one thread runs at a time, by priority, then in
// the order threads became ready; device time advances by a fixed cost a platform call and
// jumps over idle stretches; a thread that never makes a call, or threads waiting on each
// other for good, are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

constexpr std::uint64_t kCallCostUs = sim::DeviceCpu::kCallCostUs;

// On the free pace (the tsan preset's) threads run at once on the host's clock: none of this
// holds there.
void SkipOnTheFreePace() {
    if (sim::PaceFromEnvironment() == sim::Pace::Free) GTEST_SKIP() << "the device runs free";
}

class DeviceCpuTest : public quorvel_test::DeviceTest {
  protected:
    void SetUp() override { SkipOnTheFreePace(); }

    // Runs `body` as a device process and waits for its end.
    void OnDevice(std::function<int()> body) {
        ASSERT_EQ(quorvel_test::RunOnDevice(device_, std::move(body)), 0);
    }
};

// The order in which device threads got somewhere, one letter each.
std::string order;
std::atomic<bool> go = false;

TEST_F(DeviceCpuTest, EachCallCostsTheSameDeviceTimeAndASleepPassesWithoutCalls) {
    DWORD before = 0, after = 0, slept = 0;
    OnDevice([&] {
        before = GetTickCount();
        for (int i = 0; i < 99; ++i) GetTickCount();
        after = GetTickCount();
        Sleep(1500);
        slept = GetTickCount();
        return 0;
    });
    // 100 calls between the two readings: 100 costs.
    EXPECT_EQ(after - before, 100 * kCallCostUs / 1000);
    // The sleep is 1500 ms of device time, with the call that reads the clock after it.
    EXPECT_GE(slept - after, 1500u);
    EXPECT_LE(slept - after, 1501u);
}

DWORD WINAPI NoteB(LPVOID) {
    order += 'B';
    return 0;
}

TEST_F(DeviceCpuTest, AThreadMadeReadyRunsWhenItsPriorityIsHigherElseAfterTheRunningOne) {
    struct Row {
        int priority;
        std::string expected;
    };
    // A: the creating thread, at normal priority; B: the new thread. 'a' is A's note after it
    // set B's priority: B, if higher, has run by then.
    const Row rows[] = {
        {THREAD_PRIORITY_ABOVE_NORMAL, "ABa"},
        {THREAD_PRIORITY_NORMAL, "Aa"},
        {THREAD_PRIORITY_BELOW_NORMAL, "Aa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("priority " + std::to_string(row.priority));
        order.clear();
        OnDevice([&] {
            order += 'A';
            HANDLE b = CreateThread(nullptr, 0, NoteB, nullptr, 0, nullptr);
            SetThreadPriority(b, row.priority);
            GetTickCount();  // a platform call: where a higher thread takes over
            order += 'a';
            CloseHandle(b);
            return 0;
        });
        EXPECT_EQ(row.expected, order.substr(0, row.expected.size()));
    }
}

std::atomic<DWORD> firstRanAt = 0;

DWORD WINAPI NoteWhenFirstRun(LPVOID) {
    firstRanAt = GetTickCount();
    return 0;
}

TEST_F(DeviceCpuTest, ABusyThreadKeepsTheProcessorForItsQuantumThenTheNextOfItsPriorityRuns) {
    DWORD started = 0;
    OnDevice([&] {
        started = GetTickCount();
        HANDLE other = CreateThread(nullptr, 0, NoteWhenFirstRun, nullptr, 0, nullptr);
        while (GetTickCount() - started < 300) {
        }
        CloseHandle(other);
        return 0;
    });
    ASSERT_NE(firstRanAt.load(), 0u);
    const DWORD waited = firstRanAt - started;
    EXPECT_GE(waited, sim::DeviceCpu::kQuantumUs / 1000 - 1);
    EXPECT_LE(waited, sim::DeviceCpu::kQuantumUs / 1000 + 1);
}

TEST_F(DeviceCpuTest, AnIdleDeviceLetsTimePassAtOnceAndTheDriverSeesItsClock) {
    const std::uint32_t before = device_.Now();
    device_.Run(sim::Milliseconds(60000));
    EXPECT_EQ(device_.Now() - before, 60000u);
    // Nothing is left to do: a wait for idle takes no device time.
    const std::uint32_t idle = device_.Now();
    EXPECT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(device_.Now(), idle);
}

TEST_F(DeviceCpuTest, DriverWaitsEndAtTheirDeviceTime) {
    // A thread that sleeps for good: the wait ends when its device time is up, false.
    device_.StartInProgram([] {
        Sleep(INFINITE);
        return 0;
    });
    const std::uint32_t before = device_.Now();
    EXPECT_FALSE(device_.WaitIdle(sim::Milliseconds(2500)));
    EXPECT_EQ(device_.Now() - before, 2500u);
}

TEST_F(DeviceCpuTest, ThreadsThatWaitForEachOtherForGoodAreNamed) {
    // One thread sends to a window whose thread sleeps and never reads its messages.
    std::atomic<HWND> window = nullptr;
    device_.StartInProgram([&] {
        quorvel_test::RegisterTestClass(u"Deaf", DefWindowProcW);
        window = CreateWindowExW(0, u"Deaf", u"Deaf", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        CreateThread(
            nullptr, 0,
            [](LPVOID target) -> DWORD {
                SendMessageW(static_cast<HWND>(target), WM_USER, 0, 0);
                return 0;
            },
            window.load(), 0, nullptr);
        Sleep(INFINITE);
        return 0;
    });
    EXPECT_FALSE(device_.WaitIdle(sim::Milliseconds(1000)));
    const std::string waits = device_.Waits();
    EXPECT_NE(waits.find("waits for the reply to message " + std::to_string(WM_USER)),
              std::string::npos)
        << waits;
}

class DeviceCpuRealTimeTest : public quorvel_test::DeviceTest {
  protected:
    DeviceCpuRealTimeTest()
        : DeviceTest("qvga", sim::QuorvelProgram(), sim::Schedule{.pace = sim::Pace::RealTime}) {}
    void SetUp() override { SkipOnTheFreePace(); }
};

TEST_F(DeviceCpuRealTimeTest, DeviceTimeNeverRunsAheadOfTheWallClock) {
    const auto wallBefore = std::chrono::steady_clock::now();
    const std::uint32_t before = device_.Now();
    device_.Run(sim::Milliseconds(200));
    const auto wall = std::chrono::steady_clock::now() - wallBefore;
    EXPECT_GE(device_.Now() - before, 200u);
    EXPECT_GE(wall, std::chrono::milliseconds(195));
}

// A seeded schedule varies which ready thread goes next, but stays fair as the phone's round
// robin is: beside two threads that never wait, a third of their priority that sleeps is late
// by two quanta at most each time it wakes.
class SeededScheduleTest : public quorvel_test::DeviceTest,
                           public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    SeededScheduleTest()
        : DeviceTest("qvga", sim::QuorvelProgram(), sim::Schedule{.seed = GetParam()}) {}
    void SetUp() override { SkipOnTheFreePace(); }
};

std::atomic<bool> spinnersStop = false;

DWORD WINAPI SpinUntilStopped(LPVOID) {
    while (!spinnersStop) GetTickCount();
    return 0;
}

TEST_P(SeededScheduleTest, AReadyThreadIsPassedOverOnceAtMost) {
    spinnersStop = false;
    DWORD latest = 0;
    auto sleepBesideTwoSpinners = [&] {
        HANDLE first = CreateThread(nullptr, 0, SpinUntilStopped, nullptr, 0, nullptr);
        HANDLE second = CreateThread(nullptr, 0, SpinUntilStopped, nullptr, 0, nullptr);
        for (int i = 0; i < 30; ++i) {
            const DWORD due = GetTickCount() + 30;
            Sleep(30);
            latest = std::max(latest, GetTickCount() - due);
        }
        spinnersStop = true;
        CloseHandle(first);
        CloseHandle(second);
        return 0;
    };
    ASSERT_EQ(quorvel_test::RunOnDevice(device_, sleepBesideTwoSpinners), 0);
    EXPECT_LE(latest, 2 * sim::DeviceCpu::kQuantumUs / 1000 + 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededScheduleTest, ::testing::Values(1, 2, 3, 4, 5, 6));

// A device thread that runs on without a platform call holds the one processor: the run ends
// with exit code 3, naming the thread and its latest call.
TEST(DeviceCpuWatchdogTest, AThreadThatNeverMakesAPlatformCallEndsTheRunNamingIt) {
    if (sim::PaceFromEnvironment() == sim::Pace::Free) GTEST_SKIP() << "the device runs free";
    EXPECT_EXIT(
        {
            quorvel_test::ScratchDir state;
            sim::Driver device(sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()},
                               sim::Schedule{.watchdog = std::chrono::milliseconds(300)});
            device.StartInProgram([] {
                GetTickCount();
                // A load each time round: a loop of stores only may be folded into one
                // store and then dropped as a loop that does nothing (clang does).
                while (!go.load() || go.load()) {
                }
                return 0;
            });
            device.WaitIdle(kPatience);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "without a platform call \\(its latest: GetTickCount\\)");
}

}  // namespace
