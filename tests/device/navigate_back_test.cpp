// Back as the phone's shell handles it: a window with a soft-key bar gives the key to its bar,
// which goes back to the window in front before, the window left running behind the others;
// the browser goes back a page first; a popup, which has no bar, takes the key itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

using NavigateBackTest = quorvel_test::DeviceTest;

std::vector<std::string> KeyClasses(const sim::Driver& device, std::uint32_t vk) {
    std::vector<std::string> classes;
    for (const sim::DeviceEvent& key : device.Events(sim::events::kKey)) {
        if (key.Int("vk") == vk) classes.push_back(key.Text("class") + " " + key.Text("msg"));
    }
    return classes;
}

std::vector<std::string> ClassesFrontFirst(const sim::Driver& device) {
    std::vector<std::string> classes;
    for (const sim::WindowInfo& window : device.Windows()) {
        if (window.visible) classes.push_back(window.className);
    }
    return classes;
}

TEST_F(NavigateBackTest, TheBarTakesItAndTheWindowGoesBehindTheOthers) {
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("HelloApp"));
    device_.Tap(VK_TBACK);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(InFront("DesktopExplorerWindow"));
    EXPECT_EQ(KeyClasses(device_, VK_TBACK),
              (std::vector<std::string>{"menu_worker down", "menu_worker up"}));
    // Still shown, behind the Home screen.
    EXPECT_EQ(ClassesFrontFirst(device_),
              (std::vector<std::string>{"DesktopExplorerWindow", "HelloApp"}));
    const std::vector<sim::DeviceEvent> back = device_.Events(sim::events::kNavigateBack);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Text("from-class"), "HelloApp");
    EXPECT_EQ(back[0].Text("to-class"), "DesktopExplorerWindow");
    // On the Home screen Back does nothing.
    device_.Tap(VK_TBACK);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(InFront("DesktopExplorerWindow"));
    EXPECT_EQ(device_.Events(sim::events::kNavigateBack).size(), 1u);
}

TEST_F(NavigateBackTest, TheBrowserGoesBackAPageFirstThenToTheWindowBefore) {
    std::uint32_t program = 0;
    StartAndEnable(&program);
    device_.Tap(VK_RETURN);  // follows the link in focus
    device_.Tap(VK_TBACK);   // back to the first page
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(InFront("IExplore"));
    EXPECT_TRUE(device_.Events(sim::events::kNavigateBack).empty());
    device_.Tap(VK_TBACK);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(InFront("DesktopExplorerWindow"));
    const std::vector<sim::DeviceEvent> back = device_.Events(sim::events::kNavigateBack);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Text("from-class"), "IExplore");
    EXPECT_EQ(
        KeyClasses(device_, VK_TBACK),
        (std::vector<std::string>{"IExplore down", "IExplore up", "IExplore down", "IExplore up"}));
}

TEST_F(NavigateBackTest, APopupTakesItItselfNotItsOwnersBar) {
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitForPopup(0, kPatience));
    device_.Tap(VK_TBACK);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(device_.Events(sim::events::kNavigateBack).empty());
    const std::vector<std::string> keys = KeyClasses(device_, VK_TBACK);
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        EXPECT_EQ(key.substr(0, key.find(' ')), "#32770");
    }
}

}  // namespace
