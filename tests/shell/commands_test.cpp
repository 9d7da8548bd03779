// The Enable and Exit commands end to end: the order of their steps, the browser's launch
// record and its handle, the normal end of a run, and Enable chosen a second time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/registry_bytes.h"

namespace {

using quorvel_test::CallsAmong;
using quorvel_test::Details;
using quorvel_test::Hex;
using quorvel_test::kPatience;
using quorvel_test::TextBytes;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

class CommandsTest : public quorvel_test::DeviceTest {
  protected:
    void StartAndWait() { StartAndFindMainWindow(&program_, &window_); }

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
            if (event.event == sim::events::kWindowHide ||
                event.event == sim::events::kWindowDestroy) {
                what +=
                    event.Int("hwnd") == static_cast<std::int64_t>(window_) ? " main" : " other";
            }
            if (event.event == sim::events::kProcessStart) what += " " + event.Text("image");
            if (event.event == sim::events::kPopupShow) what += " " + event.Text("text");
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
        EventsAmong(mark, {sim::events::kRegistryWrite, sim::events::kPopupShow,
                           sim::events::kPopupClose, sim::events::kHookInstall,
                           sim::events::kWindowHide, sim::events::kProcessStart}),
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
        EventsAmong(mark,
                    {sim::events::kRegistryWrite, sim::events::kPopupShow, sim::events::kHookRemove,
                     sim::events::kWindowDestroy, sim::events::kProcessExit}),
        (std::vector<std::string>{"registry-write", "popup-show Thank you for using Quorvel!",
                                  "window-destroy other", "hook-remove", "window-destroy other",
                                  "window-destroy main", "process-exit"}));
    // The run ended by itself, through the quit message, with its code.
    std::vector<sim::DeviceEvent> exits =
        quorvel_test::EventsOf(device_, sim::events::kProcessExit, program_);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Int("code"), 0);
    EXPECT_EQ(exits[0].Field("ended-by"), nullptr);
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
}

// A retrieval that fails (-1) leaves the message record as it was, holding the command just
// dispatched: it is no message, and Enable runs once.
TEST_F(CommandsTest, AMessageThatCouldNotBeRetrievedIsNotDispatchedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    // The loop waits in its latest GetMessageW; the one after Enable's dispatch fails.
    const int waiting = static_cast<int>(device_.CallCount(program_, "GetMessageW"));
    device_.InjectFault(sim::FaultSpec{"GetMessageW", program_, waiting, 1, 0});
    const std::size_t mark = device_.Events().size();
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    ASSERT_GT(device_.CallCount(program_, "GetMessageW"), static_cast<std::size_t>(waiting + 1))
        << "the failing retrieval was not made";
    EXPECT_EQ(EventsAmong(mark, {sim::events::kCommand, sim::events::kPopupShow}),
              (std::vector<std::string>{"command", "popup-show Quorvel activated!"}));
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
    EXPECT_EQ(device_.Events(sim::events::kHookInstall).size(), 1u);
    EXPECT_EQ(device_.Events(sim::events::kHookRemove).size(), 1u);
}

// Commands that come as another program posts them, while a popup shows.
class CommandsDuringAPopupTest : public CommandsTest {
  protected:
    void EnableAndToggle(int toggles) {
        ASSERT_NO_FATAL_FAILURE(StartAndWait());
        device_.Tap(VK_TSOFT1);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        for (int i = 1; i < toggles; ++i) {
            device_.Tap(VK_TVOLUMEUP);
            ASSERT_TRUE(device_.WaitForPopupClosed(i, kPatience));
            ASSERT_TRUE(device_.WaitIdle(kPatience));
        }
        device_.Tap(VK_TVOLUMEUP);
        ASSERT_TRUE(device_.WaitForPopup(toggles, kPatience));
    }

    void Post(WPARAM command) {
        ASSERT_TRUE(device_.PostToWindow(window_, WM_COMMAND, command, 0));
    }

    // The run ended by itself after the popups `texts`, the hook out and the user's click back.
    void ExpectTheRunEndedWithTheUsersClick(const std::vector<std::string>& texts) {
        EXPECT_TRUE(device_.WaitForExit(program_, kPatience));
        EXPECT_EQ(device_.ExitCode(program_), 0);
        EXPECT_EQ(quorvel_test::KeyClickScript(device_), "*default*");
        EXPECT_TRUE(device_.KeyClicksOn());
        EXPECT_EQ(device_.Events(sim::events::kHookInstall).size(), 1u);
        EXPECT_EQ(device_.Events(sim::events::kHookRemove).size(), 1u);
        std::vector<std::string> shown;
        for (const sim::PopupInfo& popup : device_.Popups()) shown.push_back(popup.text);
        EXPECT_EQ(shown, texts);
    }
};

// Mended: the Exit, served by the Enable's popup (which shows no popup of its own meanwhile),
// ended the run, and the Enable went on after it with a hook that outlived the program and a
// browser.
TEST_F(CommandsDuringAPopupTest, ExitDuringEnablesPopupLeavesNothingOfTheEnableBehind) {
    ASSERT_NO_FATAL_FAILURE(StartAndWait());
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitForPopup(0, kPatience));
    ASSERT_NO_FATAL_FAILURE(Post(kExitCommand));
    EXPECT_TRUE(device_.WaitForExit(program_, kPatience));
    EXPECT_EQ(device_.ExitCode(program_), 0);
    EXPECT_EQ(quorvel_test::KeyClickScript(device_), "*default*");
    EXPECT_TRUE(device_.Events(sim::events::kHookInstall).empty());
    EXPECT_EQ(device_.CallCount(program_, "ShellExecuteEx"), 0u);
}

// Mended: the Enable's popup waited for the toggle's, serving the main thread's messages; the
// Exit served meanwhile posted its quit, which that wait took and dropped. The Enable then
// went on with a popup, a fresh hook and a browser, and the run never ended.
TEST_F(CommandsDuringAPopupTest, ExitWhileEnableWaitsForTheTogglesPopupEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(EnableAndToggle(1));
    const std::size_t reads = device_.CallCount(program_, "RegQueryValueExW");
    ASSERT_NO_FATAL_FAILURE(Post(kEnableCommand));
    // The Enable has begun: its save has read the click sound; its popup waits its turn.
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.CallCount(program_, "RegQueryValueExW") > reads; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(Post(kExitCommand));
    // Nothing of the Enable after the Exit: no popup of its own, no browser.
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunEndedWithTheUsersClick(
        {"Quorvel activated!", "Quorvel is DISABLED!", "Thank you for using Quorvel!"}));
    EXPECT_EQ(device_.CallCount(program_, "ShellExecuteEx"), 1u);
}

// Mended: the Exit put the click back and waited for the toggle's popup, after which the
// toggle silenced it, and the run ended so.
TEST_F(CommandsDuringAPopupTest, ExitDuringAnEnablingTogglesPopupLeavesTheUsersClick) {
    ASSERT_NO_FATAL_FAILURE(EnableAndToggle(2));
    ASSERT_NO_FATAL_FAILURE(Post(kExitCommand));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunEndedWithTheUsersClick(
        {"Quorvel activated!", "Quorvel is DISABLED!", "Quorvel is ENABLED!",
         "Thank you for using Quorvel!"}));
}

// An Enable served while the Exit's popup waits for the toggle's does nothing: no silence, no
// popup of its own after the Exit began.
TEST_F(CommandsDuringAPopupTest, EnableWhileExitWaitsForTheTogglesPopupDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(EnableAndToggle(1));
    const std::size_t writes = device_.CallCount(program_, "RegSetValueExW");
    ASSERT_NO_FATAL_FAILURE(Post(kExitCommand));
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.CallCount(program_, "RegSetValueExW") > writes; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(Post(kEnableCommand));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunEndedWithTheUsersClick(
        {"Quorvel activated!", "Quorvel is DISABLED!", "Thank you for using Quorvel!"}));
    EXPECT_EQ(device_.CallCount(program_, "ShellExecuteEx"), 1u);
}

// The Exit comes while an enabling toggle, its popup closed, is writing its silence: the
// Exit's restore, written first, still has the last word.
TEST_F(CommandsDuringAPopupTest, ExitDuringAnEnablingTogglesSilenceLeavesTheUsersClick) {
    ASSERT_NO_FATAL_FAILURE(EnableAndToggle(2));
    const std::size_t opened = device_.CallCount(program_, "RegCreateKeyExW");
    device_.InjectFault({"RegCreateKeyExW", program_, 0, 1, 0, 300});
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.CallCount(program_, "RegCreateKeyExW") > opened; }, kPatience));
    ASSERT_TRUE(device_.WaitForPopupClosed(2, sim::Milliseconds(0)));
    ASSERT_NO_FATAL_FAILURE(Post(kExitCommand));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRunEndedWithTheUsersClick(
        {"Quorvel activated!", "Quorvel is DISABLED!", "Quorvel is ENABLED!",
         "Thank you for using Quorvel!"}));
}

}  // namespace
