// The device's input state: an event taken keeps the input busy until it is finished, a press
// tells whether the key was down already, and the hooks run latest installed first.
#include "sim/kernel/device_input.h"

#include <gtest/gtest.h>

#include <memory>

namespace sim {
namespace {

TEST(DeviceInputTest, AnEventTakenKeepsTheInputBusyUntilFinished) {
    DeviceInput input;
    EXPECT_TRUE(input.Idle());
    input.Queue(InputEvent{'1', 0, 0, 0, false});
    input.Queue(InputEvent{'2', 0, KEYEVENTF_KEYUP, 0, false});
    EXPECT_FALSE(input.Idle());

    EXPECT_EQ(input.Take().vk, '1');
    EXPECT_TRUE(input.HasWaiting());
    const InputEvent last = input.Take();
    EXPECT_EQ(last.vk, '2');
    EXPECT_EQ(last.flags, static_cast<DWORD>(KEYEVENTF_KEYUP));
    EXPECT_FALSE(input.HasWaiting());
    EXPECT_FALSE(input.Idle());  // the last one is still being delivered
    input.Finished();
    EXPECT_TRUE(input.Idle());
}

TEST(DeviceInputTest, APressTellsWhetherTheKeyWasDownAlready) {
    DeviceInput input;
    EXPECT_FALSE(input.SetKeyDown('5', true));
    EXPECT_TRUE(input.SetKeyDown('5', true));   // a repeat
    EXPECT_FALSE(input.SetKeyDown('6', true));  // keys are apart
    EXPECT_TRUE(input.SetKeyDown('5', false));
    EXPECT_FALSE(input.SetKeyDown('5', true));
}

TEST(DeviceInputTest, HooksRunLatestInstalledFirstAndARemovedOneLeavesTheOthers) {
    DeviceInput input;
    auto first = std::make_shared<HookObject>();
    auto second = std::make_shared<HookObject>();
    auto third = std::make_shared<HookObject>();
    input.Install(first);
    input.Install(second);
    input.Install(third);
    input.Remove(second);
    ASSERT_EQ(input.Hooks().size(), 2u);
    EXPECT_EQ(input.Hooks()[0], third);
    EXPECT_EQ(input.Hooks()[1], first);
}

}  // namespace
}  // namespace sim
