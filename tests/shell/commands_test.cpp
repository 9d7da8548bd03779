// The Enable and Exit commands end to end: the order of their steps, the browser's launch
// record and its handle, the normal end of a run, and Enable chosen a second time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_test.h"
#include "support/registry_bytes.h"

namespace {

using quorvel_test::CallsAmong;
using quorvel_test::Details;
using quorvel_test::Hex;
using quorvel_test::kPatience;
using testsupport::TextBytes;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

class CommandsTest : public quorvel_test::DeviceTest {
  protected:
    void StartAndWait() {
        program_ = device_.StartProgram();
        ASSERT_NE(program_, 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        std::optional<sim::WindowInfo> window = device_.FindWindow("HelloApp");
        ASSERT_TRUE(window.has_value());
        window_ = window->hwnd;
    }

    // The kinds of events from `first` on, among `kinds`, each with its hwnd or pid where
    // that tells which window or process it is about.
    std::vector<std::string> EventsAmong(std::size_t first,
                                         std::initializer_list<std::string> kinds) const {
        std::vector<std::string> seen;
        std::vector<sim::DeviceEvent> events = device_.Events();
        for (std::size_t i = first; i < events.size(); ++i) {
            const sim::DeviceEvent& event = events[i];
            if (std::find(kinds.begin(), kinds.end(), event.event) == kinds.end()) continue;
            std::string what = event.event;
            if (event.event == "window-hide" || event.event == "window-destroy") {
                what +=
                    event.Int("hwnd") == static_cast<std::int64_t>(window_) ? " main" : " other";
            }
            if (event.event == "process-start") what += " " + event.Text("image");
            if (event.event == "popup-show") what += " " + event.Text("text");
            seen.push_back(what);
        }
        return seen;
    }

    std::optional<sim::RegistryValue> Script() const {
        return device_.GetRegistryValue(sim::kRootCurrentUser, kKeypress, u"Script");
    }

    std::uint32_t program_ = 0;
    std::uintptr_t window_ = 0;
};

TEST_F(CommandsTest, EnableSilencesThenAnnouncesThenHooksHidesAndStartsTheBrowserLast) {
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    const std::size_t mark = device_.Events().size();
    const std::size_t handles = device_.HandleCount(program_);
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    EXPECT_EQ(CallsAmong(device_.Trace(program_),
                         {"RegQueryValueExW", "RegSetValueExW", "DialogBoxIndirectParamW",
                          "SetWindowsHookExW", "ShowWindow", "ShellExecuteEx"}),
              (std::vector<std::string>{"ShowWindow", "RegQueryValueExW", "RegSetValueExW",
                                        "DialogBoxIndirectParamW", "SetWindowsHookExW",
                                        "ShowWindow", "ShellExecuteEx"}));
    EXPECT_EQ(
        EventsAmong(mark, {"registry-write", "popup-show", "popup-close", "hook-install",
                           "window-hide", "process-start"}),
        (std::vector<std::string>{"registry-write", "popup-show Quorvel activated!",
                                  "window-hide other", "popup-close", "hook-install",
                                  "window-hide main", "process-start \\Windows\\iexplore.exe"}));
    EXPECT_EQ(Details(device_.Trace(program_, "ShowWindow")).back(), Hex(window_) + ", 0");
    // The launch record: no window, "open", the browser's file, no parameters or folder,
    // shown; and the process handle it asks for.
    EXPECT_EQ(Details(device_.Trace(program_, "ShellExecuteEx")),
              std::vector<std::string>{"0x40, 0x0, \"open\", \"\\Windows\\iexplore.exe\", NULL, "
                                       "NULL, 5"});
    // The browser's process handle is let go of: only the hook is left over.
    EXPECT_EQ(device_.HandleCount(program_), handles + 1);
    std::optional<sim::WindowInfo> front = device_.Foreground();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->className, "IExplore");
}

TEST_F(CommandsTest, ExitRestoresThenAnnouncesThenUnhooksAndEndsTheRunWithZero) {
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_NE(device_.StartProgram(), 0u);  // shows the hidden window again
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const std::size_t calls = device_.Trace(program_).size();
    const std::size_t mark = device_.Events().size();
    device_.Tap(VK_TSOFT2);
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));

    std::vector<sim::TraceEntry> trace = device_.Trace(program_);
    trace.erase(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(calls));
    EXPECT_EQ(
        CallsAmong(trace, {"RegSetValueExW", "DialogBoxIndirectParamW", "UnhookWindowsHookEx",
                           "DestroyWindow", "PostQuitMessage"}),
        (std::vector<std::string>{"RegSetValueExW", "DialogBoxIndirectParamW",
                                  "UnhookWindowsHookEx", "DestroyWindow", "PostQuitMessage"}));
    EXPECT_EQ(Details(device_.Trace(program_, "DestroyWindow")),
              std::vector<std::string>{Hex(window_)});
    EXPECT_EQ(Details(device_.Trace(program_, "PostQuitMessage")), std::vector<std::string>{"0"});
    EXPECT_EQ(
        EventsAmong(mark, {"registry-write", "popup-show", "hook-remove", "window-destroy",
                           "process-exit"}),
        (std::vector<std::string>{"registry-write", "popup-show Thank you for using Quorvel!",
                                  "window-destroy other", "hook-remove", "window-destroy other",
                                  "window-destroy main", "process-exit"}));
    // The run ended by itself, through the quit message, with its code.
    std::vector<sim::DeviceEvent> exits = quorvel_test::EventsOf(device_, "process-exit", program_);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Int("code"), 0);
    EXPECT_EQ(exits[0].Field("ended-by"), nullptr);
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
}

// Enable chosen again after a second start showed the window: every step runs again, the
// one hook stays, and the user's click sound, not the program's silence, is what Exit puts
// back.
TEST_F(CommandsTest, EnableAgainKeepsTheOneHookAndTheUsersClickSound) {
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    for (int enable = 0; enable < 2; ++enable) {
        SCOPED_TRACE("Enable " + std::to_string(enable + 1));
        device_.Tap(VK_TSOFT1);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, {0, 0}}));
        EXPECT_FALSE(device_.KeyClicksOn());
        ASSERT_NE(device_.StartProgram(), 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
    }
    EXPECT_EQ(device_.CallCount(program_, "SetWindowsHookExW"), 1u);
    EXPECT_EQ(device_.CallCount(program_, "ShellExecuteEx"), 2u);
    EXPECT_EQ(device_.Popups().size(), 2u);
    device_.Tap(VK_TSOFT2);
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
    EXPECT_TRUE(device_.KeyClicksOn());
    EXPECT_EQ(device_.Events("hook-install").size(), 1u);
    EXPECT_EQ(device_.Events("hook-remove").size(), 1u);
}

}  // namespace
