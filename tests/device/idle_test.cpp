// Idle detection: the device is idle when nothing is queued and every thread of a running
// process waits for a message; a thread in Sleep or busy in a loop keeps it from being idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

using IdleTest = quorvel_test::DeviceTest;

// How long a test watches for something that must not happen.
constexpr sim::Milliseconds kGlance{300};

void WaitForMessagesForever() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
}

TEST_F(IdleTest, ThreadInSleepIsNotIdle) {
    std::atomic<bool> slept = false;
    device_.StartInProgram([&] {
        Sleep(1500);
        slept = true;
        WaitForMessagesForever();
        return 0;
    });
    EXPECT_FALSE(device_.WaitIdle(kGlance));
    EXPECT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(slept);
}

TEST_F(IdleTest, BusyThreadIsNotIdle) {
    std::atomic<bool> stop = false;
    device_.StartInProgram([&] {
        while (!stop) GetTickCount();
        WaitForMessagesForever();
        return 0;
    });
    EXPECT_FALSE(device_.WaitIdle(kGlance));
    stop = true;
    EXPECT_TRUE(device_.WaitIdle(kPatience));
}

TEST_F(IdleTest, ThreadsOfAnEndedProcessDoNotCount) {
    device_.StartInProgram([&] {
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                for (;;) Sleep(10);
            },
            nullptr, 0, nullptr);
        return 0;  // ends the process and, with it, the sleeping thread
    });
    EXPECT_TRUE(device_.WaitIdle(kPatience));
}

double ProcessCpuSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(IdleTest, ThreadsWaitingForMessagesAreIdleAndStayAsleep) {
    device_.StartInProgram([&] {
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                WaitForMessagesForever();
                return 0;
            },
            nullptr, 0, nullptr);
        WaitForMessagesForever();
        return 0;
    });
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    // With the device's shell that makes three threads waiting at once: none may wake the
    // others over and over.
    double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double busy = ProcessCpuSeconds() - before;
    EXPECT_LT(busy, 0.25) << "an idle device used " << busy << " s of processor time in 1 s";
    EXPECT_TRUE(device_.WaitIdle(sim::Milliseconds(0)));
}

}  // namespace
