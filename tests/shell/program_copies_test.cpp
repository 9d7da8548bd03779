// Each running copy of the program is a device process with globals of its own: a copy starts
// on an image of the program that nothing in this host process has run on, code that a test
// runs in the program shares the first image, and when every image has been used a further
// copy is refused instead of sharing an earlier copy's globals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "display/picture_store.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::RunOnDevice;
using ::testing::HasSubstr;

// The program as linked and its renamed copies.
const std::size_t kImages = 1 + sim::QuorvelProgram().copies.size();

class ProgramCopiesTest : public quorvel_test::DeviceTest {
  protected:
    // A copy that starts while `first` runs finds it and ends with 0, without a window.
    void ExpectFindsTheRunningCopy(std::uint32_t pid) {
        ASSERT_NE(pid, 0u);
        ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
        EXPECT_EQ(device_.ExitCode(pid), 0);
        EXPECT_EQ(device_.CallCount(pid, "SetForegroundWindow"), 1u);
        EXPECT_EQ(device_.CallCount(pid, "CreateWindowExW"), 0u);
    }

    // A copy that starts the whole program: its four pictures, its window, its message loop.
    void ExpectRunsInFull(std::uint32_t pid) {
        ASSERT_NE(pid, 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_TRUE(device_.IsRunning(pid));
        EXPECT_EQ(device_.CallCount(pid, "SHLoadImageFile"), 4u)
            << "a copy whose picture table is an earlier copy's loads nothing";
        std::optional<sim::WindowInfo> window = device_.FindWindow("HelloApp");
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(window->pid, pid);
        EXPECT_TRUE(window->visible);
    }
};

TEST_F(ProgramCopiesTest, EveryImageRunsOneCopyAndAFurtherStartIsRefused) {
    ASSERT_GE(kImages, 2u);
    const std::uint32_t first = device_.StartProgram();
    ExpectRunsInFull(first);
    for (std::size_t i = 1; i < kImages; ++i) ExpectFindsTheRunningCopy(device_.StartProgram());

    std::string why = "sentinel";
    EXPECT_EQ(device_.StartProgram(&why), 0u);
    EXPECT_THAT(why, HasSubstr("no program image left"));
    EXPECT_THAT(why, HasSubstr(std::to_string(kImages) + " images"));
    EXPECT_EQ(device_.Events(sim::events::kProcessStart).size(), kImages)
        << "the refused copy never ran";
    EXPECT_TRUE(device_.IsRunning(first));
}

TEST_F(ProgramCopiesTest, ACopyAfterOneThatEndedStartsWithGlobalsOfItsOwn) {
    // The first copy loads its pictures while its window is created, then ends when the menu
    // bar cannot be made.
    device_.InjectFault(sim::FaultSpec{"SHCreateMenuBar", 0, 0, 1, 0});
    const std::uint32_t first = device_.StartProgram();
    ASSERT_TRUE(device_.WaitForExit(first, kPatience));
    ASSERT_EQ(device_.CallCount(first, "SHLoadImageFile"), 4u);

    const std::uint32_t second = device_.StartProgram();
    ExpectRunsInFull(second);
    EXPECT_EQ(device_.CallCount(second, "CreateMutexW"), 1u) << "the first copy's mutex is gone";
}

TEST_F(ProgramCopiesTest, CodeRunInTheProgramSharesTheFirstImageAndCopiesStartAfterIt) {
    // Test code reaches the program as linked, the first image: it fills the picture table.
    EXPECT_EQ(RunOnDevice(device_,
                          [] {
                              for (unsigned id : {110u, 113u, 111u, 112u}) LoadPicture(id);
                              return static_cast<int>(pictureCount);
                          }),
              4);

    ExpectRunsInFull(device_.StartProgram());

    // The next piece of test code finds the table as the first left it: full.
    EXPECT_EQ(RunOnDevice(device_, [] { return static_cast<int>(LoadPicture(110)); }), 4);
    EXPECT_EQ(pictureCount, 4);
}

}  // namespace
