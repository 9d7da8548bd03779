// The work-area metrics: the right and bottom edges, with a bottom edge of exactly 293 (the
// 240 x 320 screen under its bars) taken as the full 320.
#include "shell/screen_metrics.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/app_globals.h"
#include "support/device_test.h"

namespace {

using quorvel_test::Details;
using quorvel_test::kPatience;

struct Metrics {
    LONG width;
    LONG height;
};

// Reads the metrics in a process of the program's image, as its window creation does.
Metrics ReadOnDevice(sim::Driver& device) {
    Metrics metrics = {-1, -1};
    std::uint32_t pid = device.StartInProgram([&] {
        ReadScreenMetrics();
        metrics = {screenWidth, screenHeight};
        return 0;
    });
    EXPECT_TRUE(device.WaitForExit(pid, kPatience));
    EXPECT_EQ(Details(device.Trace(pid, "SystemParametersInfoW")), std::vector<std::string>{"48"});
    return metrics;
}

struct WorkAreaCase {
    const char* name;
    sim::ScreenRect workArea;
    Metrics expected;
};

void PrintTo(const WorkAreaCase& workArea, std::ostream* out) {
    *out << workArea.name;
}

class WorkAreaTest : public quorvel_test::DeviceTest,
                     public ::testing::WithParamInterface<WorkAreaCase> {};

TEST_P(WorkAreaTest, GivesTheRightAndBottomEdges) {
    device_.SetWorkArea(GetParam().workArea);
    Metrics metrics = ReadOnDevice(device_);
    EXPECT_EQ(metrics.width, GetParam().expected.width);
    EXPECT_EQ(metrics.height, GetParam().expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, WorkAreaTest,
    ::testing::Values(WorkAreaCase{"Bottom293IsTheFullScreen", {0, 27, 240, 293}, {240, 320}},
                      WorkAreaCase{"Bottom292Stays", {0, 27, 240, 292}, {240, 292}},
                      WorkAreaCase{"Bottom294Stays", {0, 27, 240, 294}, {240, 294}},
                      WorkAreaCase{"NarrowScreenBottom293", {0, 20, 176, 293}, {176, 320}},
                      WorkAreaCase{
                          "LeftAndTopEdgesAreNotSubtracted", {16, 40, 200, 280}, {200, 280}},
                      WorkAreaCase{"OffsetAreaEndingAt293", {8, 30, 240, 293}, {240, 320}},
                      WorkAreaCase{"LeftEdgeOnly", {10, 0, 176, 200}, {176, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProfileCase {
    const char* profile;
    Metrics expected;
};

void PrintTo(const ProfileCase& profile, std::ostream* out) {
    *out << profile.profile;
}

class ProfileWorkAreaTest : public quorvel_test::DeviceTest,
                            public ::testing::WithParamInterface<ProfileCase> {
  protected:
    ProfileWorkAreaTest() : DeviceTest(GetParam().profile) {}
};

TEST_P(ProfileWorkAreaTest, GivesTheProfilesEdges) {
    Metrics metrics = ReadOnDevice(device_);
    EXPECT_EQ(metrics.width, GetParam().expected.width);
    EXPECT_EQ(metrics.height, GetParam().expected.height);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileWorkAreaTest,
                         ::testing::Values(ProfileCase{"qvga", {240, 320}},
                                           ProfileCase{"176x220", {176, 200}}),
                         [](const auto& info) {
                             return std::string(info.param.profile) == "qvga" ? "Qvga" : "P176x220";
                         });

}  // namespace
