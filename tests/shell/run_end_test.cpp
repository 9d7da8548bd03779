// However the main window goes (a close from outside, as the task manager and the shell send
// when memory runs low; a quit posted to its thread), the run gives back what Enable took:
// the user's click sound while it is silenced, and the hook. A run that never enabled writes
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

// Where the run is when the close comes.
enum class Moment { Enabled, ScrollingOff, TogglePopup, EnablePopup, NeverEnabled };

struct RunEndCase {
    const char* name;
    Moment moment;
    std::uint32_t message;  // WM_CLOSE to the main window, or WM_QUIT to its thread
};

class RunEndTest : public quorvel_test::DeviceTest,
                   public ::testing::WithParamInterface<RunEndCase> {
  protected:
    void Start() { StartAndFindMainWindow(&program_, &window_); }

    void ReachTheMoment(Moment moment) {
        if (moment == Moment::NeverEnabled) return;
        device_.Tap(VK_TSOFT1);
        if (moment == Moment::EnablePopup) {
            ASSERT_TRUE(device_.WaitForPopup(0, kPatience));
            return;
        }
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_TRUE(InFront("IExplore"));
        if (moment == Moment::Enabled) return;
        device_.Tap(VK_TVOLUMEUP);  // scrolling off, and the click back after the popup
        if (moment == Moment::TogglePopup) {
            ASSERT_TRUE(device_.WaitForPopup(1, kPatience));
            return;
        }
        ASSERT_TRUE(device_.WaitForPopupClosed(1, kPatience));
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_EQ(quorvel_test::KeyClickScript(device_), "*default*");
    }

    std::uint32_t program_ = 0;
    std::uintptr_t window_ = 0;
};

TEST_P(RunEndTest, TheUsersClickAndNoHookAreLeftBehind) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReachTheMoment(GetParam().moment));
    const std::size_t writes = device_.Events(sim::events::kRegistryWrite).size();
    const bool silenced = quorvel_test::KeyClickScript(device_).empty();

    ASSERT_TRUE(device_.PostToWindow(window_, GetParam().message, 0, 0));
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
    EXPECT_EQ(device_.ExitCode(program_), 0);

    EXPECT_EQ(quorvel_test::KeyClickScript(device_), "*default*");
    EXPECT_TRUE(device_.KeyClicksOn());
    // Only a silence still held is undone, with the user's own sound.
    const std::vector<sim::DeviceEvent> written = device_.Events(sim::events::kRegistryWrite);
    ASSERT_EQ(written.size(), writes + (silenced ? 1 : 0));
    if (silenced) {
        EXPECT_EQ(written.back().Text("data"), "*default*");
    }
    EXPECT_EQ(device_.Events(sim::events::kHookRemove).size(),
              device_.Events(sim::events::kHookInstall).size());
    if (GetParam().moment == Moment::EnablePopup) {
        // The Enable that the close came within puts nothing in after it.
        EXPECT_TRUE(device_.Events(sim::events::kHookInstall).empty());
        EXPECT_EQ(device_.CallCount(program_, "ShellExecuteEx"), 0u);
    }
}

// The next run finds the user's sound, not a silence left behind, and Exit puts it back.
TEST_P(RunEndTest, TheNextRunSavesTheUsersSound) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReachTheMoment(GetParam().moment));
    ASSERT_TRUE(device_.PostToWindow(window_, GetParam().message, 0, 0));
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));

    ASSERT_NO_FATAL_FAILURE(Start());
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_EQ(quorvel_test::KeyClickScript(device_), "");
    ASSERT_NE(device_.StartProgram(), 0u);  // shows the hidden window again
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT2);
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
    EXPECT_EQ(quorvel_test::KeyClickScript(device_), "*default*");
}

const RunEndCase kRunEndCases[] = {
    {"CloseWhileEnabled", Moment::Enabled, WM_CLOSE},
    {"CloseWhileScrollingIsOff", Moment::ScrollingOff, WM_CLOSE},
    {"CloseDuringATogglesPopup", Moment::TogglePopup, WM_CLOSE},
    {"CloseDuringEnablesPopup", Moment::EnablePopup, WM_CLOSE},
    {"CloseWithoutEnable", Moment::NeverEnabled, WM_CLOSE},
    {"QuitWhileEnabled", Moment::Enabled, WM_QUIT},
    {"QuitWithoutEnable", Moment::NeverEnabled, WM_QUIT},
};

INSTANTIATE_TEST_SUITE_P(Table, RunEndTest, ::testing::ValuesIn(kRunEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
