// A day on the phone: a person's use of Quorvel in device time (a key every few seconds, a
// toggle every few minutes, Enable again after a second start, Exit and a fresh start), with
// what the device holds and the host process's memory sampled every ten minutes: after the
// first hour nothing grows. ctest runs one hour of device time; QUORVEL_SOAK_HOURS=24 runs the
// whole day and prints the samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using Ms = sim::Milliseconds;

constexpr std::uint32_t kMinute = 60 * 1000;
constexpr std::uint32_t kSampleEvery = 10 * kMinute;

struct Sample {
    std::uint32_t t = 0;
    sim::Driver::Counts held;
    std::size_t programHandles = 0;
    std::size_t programDrawingObjects = 0;
    std::size_t residentKiB = 0;
};

std::size_t ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

int SoakHours() {
    const char* hours = std::getenv("QUORVEL_SOAK_HOURS");
    return hours != nullptr ? std::max(1, std::atoi(hours)) : 1;
}

class SoakTest : public ::testing::Test {
  protected:
    bool InFront(const std::string& className) const {
        std::optional<sim::WindowInfo> front = device_.Foreground();
        return front && front->className == className;
    }

    void Settle() { ASSERT_TRUE(device_.WaitIdle(kPatience)) << device_.Waits(); }

    void StartAndEnable() {
        program_ = device_.StartProgram();
        ASSERT_NE(program_, 0u);
        Settle();
        device_.Tap(VK_TSOFT1);
        Settle();
        ASSERT_TRUE(InFront("IExplore"));
    }
    // A second start shows the window again: Enable once more, or Exit.
    void ShowAgainAndChoose(std::uint8_t softKey) {
        ASSERT_NE(device_.StartProgram(), 0u);
        Settle();
        ASSERT_TRUE(InFront("HelloApp"));
        device_.Tap(softKey);
        Settle();
    }

    Sample Take() const {
        Sample sample;
        sample.t = device_.Now();
        sample.held = device_.Held();
        sample.programHandles = device_.HandleCount(program_);
        sample.programDrawingObjects = device_.DrawingObjectCount(program_);
        sample.residentKiB = ResidentKiB();
        return sample;
    }

    quorvel_test::ScratchDir state_;
    // Only the latest events are kept: a day's transcript would be the memory that grows.
    sim::Driver device_{sim::DriverOptions{"qvga", state_.path(), sim::QuorvelProgram(), 1000}};
    std::uint32_t program_ = 0;
};

TEST_F(SoakTest, APersonsDayHoldsNothingMoreAfterItsFirstHour) {
    const int hours = SoakHours();
    const std::uint32_t end = device_.Now() + static_cast<std::uint32_t>(hours) * 60 * kMinute;
    std::mt19937 random(20270103);
    std::uniform_int_distribution<int> pause(2000, 6000);
    std::uniform_int_distribution<int> digit('1', '9');
    ASSERT_NO_FATAL_FAILURE(StartAndEnable());
    const std::uint32_t begun = device_.Now();
    const std::uint32_t span = end - begun;
    bool enabledAgain = false;
    bool restarted = false;
    std::uint32_t nextToggle = begun + 3 * kMinute;
    std::uint32_t nextSample = begun + kSampleEvery;
    std::vector<Sample> samples;
    while (device_.Now() < end) {
        device_.Run(Ms(pause(random)));
        if (device_.Now() >= nextToggle) {
            device_.Tap(VK_TVOLUMEUP);
            nextToggle += 3 * kMinute;
        } else {
            device_.Tap(static_cast<std::uint8_t>(digit(random)));
        }
        ASSERT_NO_FATAL_FAILURE(Settle());
        // Enable again a third of the way, Exit and a fresh start two thirds of the way.
        if (!enabledAgain && device_.Now() - begun >= span / 3) {
            enabledAgain = true;
            ASSERT_NO_FATAL_FAILURE(ShowAgainAndChoose(VK_TSOFT1));
        }
        if (!restarted && device_.Now() - begun >= 2 * (span / 3)) {
            restarted = true;
            const std::uint32_t ending = program_;
            ASSERT_NO_FATAL_FAILURE(ShowAgainAndChoose(VK_TSOFT2));
            ASSERT_TRUE(device_.WaitForExit(ending, kPatience));
            ASSERT_NO_FATAL_FAILURE(StartAndEnable());
        }
        if (device_.Now() >= nextSample) {
            samples.push_back(Take());
            nextSample += kSampleEvery;
        }
    }
    ASSERT_GE(samples.size(), 2u);
    // The first hour settles the device (caches, the first popups); a one-hour run compares
    // with its first sample.
    const std::size_t reference = std::min<std::size_t>(5, samples.size() / 2);
    const Sample& base = samples[reference];
    std::printf("soak: %d h of device time, %zu samples\n", hours, samples.size());
    for (const Sample& s : samples) {
        std::printf(
            "soak: t %u min: handles %zu, windows %zu, drawing objects %zu, threads %zu "
            "(records %zu), processes %zu, events %zu; the program's handles %zu, drawing "
            "objects %zu; resident %zu KiB\n",
            s.t / kMinute, s.held.handles, s.held.windows, s.held.drawingObjects,
            s.held.liveThreads, s.held.threadRecords, s.held.processRecords, s.held.events,
            s.programHandles, s.programDrawingObjects, s.residentKiB);
    }
    for (std::size_t i = reference + 1; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        SCOPED_TRACE("the sample at " + std::to_string(s.t / kMinute) + " min");
        EXPECT_LE(s.held.handles, base.held.handles);
        EXPECT_LE(s.held.windows, base.held.windows);
        EXPECT_LE(s.held.drawingObjects, base.held.drawingObjects);
        EXPECT_LE(s.held.liveThreads, base.held.liveThreads);
        EXPECT_LE(s.programHandles, base.programHandles);
        EXPECT_LE(s.programDrawingObjects, base.programDrawingObjects);
    }
}

}  // namespace
