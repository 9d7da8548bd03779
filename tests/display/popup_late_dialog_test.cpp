// A popup whose dialog comes later than its timer's 1500 ms (its resources on a slow storage
// card): shown, it is on screen its whole 1500 ms and then ends; come too late, it is given up
// and ends unseen. Either way it holds up no later popup, and Exit ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

constexpr sim::Milliseconds kLongPatience{60000};
constexpr std::int64_t kPopupMs = 1500;

enum class Late { Enable, Toggle, Exit };

struct LateDialog {
    const char* name;
    Late popup;
    std::uint32_t delayMs;
    bool shown;  // whether it comes within the time the timer waits for it
};

class PopupLateDialogTest : public quorvel_test::DeviceTest,
                            public ::testing::WithParamInterface<LateDialog> {
  protected:
    void DelayTheNextDialog() {
        device_.InjectFault({"DialogBoxIndirectParamW", program_, 0, 1, 0, GetParam().delayMs});
    }
    void Settle() { ASSERT_TRUE(device_.WaitIdle(kLongPatience)); }
    void ShowAgain() {
        ASSERT_NE(device_.StartProgram(), 0u);
        Settle();
        ASSERT_TRUE(InFront("HelloApp"));
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const sim::PopupInfo& popup : device_.Popups()) texts.push_back(popup.text);
        return texts;
    }

    std::uint32_t program_ = 0;
};

TEST_P(PopupLateDialogTest, IsShownItsWholeTimeOrGivenUpAndTheRunStillEnds) {
    const Late late = GetParam().popup;
    program_ = device_.StartProgram();
    ASSERT_NE(program_, 0u);
    Settle();
    if (late == Late::Enable) DelayTheNextDialog();
    device_.Tap(VK_TSOFT1);
    Settle();
    ASSERT_TRUE(InFront("IExplore"));
    std::vector<std::string> expected;
    if (late != Late::Enable || GetParam().shown) expected.push_back("Quorvel activated!");

    if (late == Late::Toggle) DelayTheNextDialog();
    device_.Tap(VK_TVOLUMEUP);
    Settle();
    if (late != Late::Toggle || GetParam().shown) expected.push_back("Quorvel is DISABLED!");
    // The next toggle's popup has its turn as ever.
    ASSERT_TRUE(InFront("IExplore"));
    device_.Tap(VK_TVOLUMEUP);
    Settle();
    expected.push_back("Quorvel is ENABLED!");

    ASSERT_NO_FATAL_FAILURE(ShowAgain());
    if (late == Late::Exit) DelayTheNextDialog();
    device_.Tap(VK_TSOFT2);
    ASSERT_TRUE(device_.WaitForExit(program_, kLongPatience)) << device_.Waits();
    EXPECT_EQ(device_.ExitCode(program_), 0);
    if (late != Late::Exit || GetParam().shown) expected.push_back("Thank you for using Quorvel!");

    EXPECT_EQ(Shown(), expected);
    for (const sim::PopupInfo& popup : device_.Popups()) {
        SCOPED_TRACE(popup.text);
        EXPECT_TRUE(popup.closed);
        EXPECT_GE(popup.ms, kPopupMs);
    }
    EXPECT_TRUE(quorvel_test::KeyClickScript(device_) == "*default*");
    EXPECT_EQ(device_.Events(sim::events::kHookRemove).size(), 1u);
}

const LateDialog kLateDialogs[] = {
    {"EnableAfter1600ms", Late::Enable, 1600, true}, {"EnableAfter10s", Late::Enable, 10000, false},
    {"ToggleAfter1600ms", Late::Toggle, 1600, true}, {"ToggleAfter10s", Late::Toggle, 10000, false},
    {"ExitAfter1600ms", Late::Exit, 1600, true},     {"ExitAfter10s", Late::Exit, 10000, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PopupLateDialogTest, ::testing::ValuesIn(kLateDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
