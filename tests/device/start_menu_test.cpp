// The shell's Start menu, driven by the keys a person presses on the Home screen: what each
// key does in the list, where the phone ends up, and the transcript's start-menu events.
// (Its main paths with the program are scenarios: tests/scenarios/*start*.scenario.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

using StartMenuTest = quorvel_test::DeviceTest;

std::vector<std::string> StartMenuEvents(const sim::Driver& device) {
    std::vector<std::string> events;
    for (const sim::DeviceEvent& event : device.Events(sim::events::kStartMenu)) {
        const std::string item = event.Text("item");
        events.push_back(event.Text("action") + (item.empty() ? "" : " " + item));
    }
    return events;
}

TEST_F(StartMenuTest, KeysInTheListChooseOrCloseIt) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;  // after Start on the Home screen
        const char* front;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"back", {VK_TBACK}, "DesktopExplorerWindow", {"open", "close"}},
        {"the right soft key", {VK_TSOFT2}, "DesktopExplorerWindow", {"open", "close"}},
        {"home", {VK_THOME}, "DesktopExplorerWindow", {"open", "close"}},
        {"a digit with no program", {'9'}, "StartMenu", {"open"}},
        {"up from the first, round to the last",
         {VK_UP, VK_RETURN},
         "IExplore",
         {"open", "choose Internet Explorer"}},
        {"down three times: round to the first and on",
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_TSOFT1},
         "IExplore",
         {"open", "choose Internet Explorer"}},
        {"its digit", {'2'}, "IExplore", {"open", "choose Internet Explorer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the Home screen, with the list closed.
        device_.Tap(VK_THOME);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_TRUE(InFront("DesktopExplorerWindow"));
        const std::size_t before = StartMenuEvents(device_).size();
        device_.Tap(VK_TSOFT1);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_TRUE(InFront("StartMenu"));
        for (std::uint8_t key : c.keys) device_.Tap(key);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_TRUE(InFront(c.front));
        const std::vector<std::string> all = StartMenuEvents(device_);
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.events);
    }
}

// Quorvel from the list while it runs: its second start brings the running copy's window
// forward, and the keys were the shell's, none of them a command of the program.
TEST_F(StartMenuTest, QuorvelWhileItRunsComesForward) {
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("HelloApp"));
    device_.Tap(VK_THOME);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap('1');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(InFront("HelloApp"));
    EXPECT_EQ(StartMenuEvents(device_), (std::vector<std::string>{"open", "choose Quorvel"}));
    EXPECT_TRUE(device_.Events(sim::events::kCommand).empty());
}

// With every image of the program used, the shell starts no copy and says why.
TEST_F(StartMenuTest, SaysSoWhenNoImageOfTheProgramIsLeft) {
    for (;;) {
        std::string error;
        if (device_.StartProgram(&error) == 0) break;
        ASSERT_TRUE(device_.WaitIdle(kPatience));
    }
    device_.Tap(VK_THOME);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const std::size_t processes = device_.Events(sim::events::kProcessStart).size();
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap('1');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(device_.Events(sim::events::kProcessStart).size(), processes);
    const std::vector<sim::DeviceEvent> events = device_.Events(sim::events::kStartMenu);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].Text("action"), "refused");
    EXPECT_EQ(events[2].Text("item"), "Quorvel");
    EXPECT_NE(events[2].Text("why").find("no program image left"), std::string::npos);
    EXPECT_TRUE(InFront("DesktopExplorerWindow"));
}

}  // namespace
