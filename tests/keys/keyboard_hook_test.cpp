// The keyboard hook and the volume-up switch, end to end: the program enabled on the device
// with its browser really running, keys pressed on the keypad, and what reached each window.
#include "keys/keyboard_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_harness.h"
#include "support/device_hooks.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

constexpr std::uint8_t kVolumeUp = VK_TVOLUMEUP;
const std::string kPopupClass = "#32770";

std::vector<std::string> Repeat(int times, std::vector<std::string> group) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), group.begin(), group.end());
    return out;
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class KeyboardHookTest : public quorvel_test::DeviceTest {
  protected:
    void Enable() { StartAndEnable(&program_); }

    // A second start shows the hidden window again; then Exit.
    void ShowAgainAndExit() {
        ASSERT_NE(device_.StartProgram(), 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_TRUE(InFront("HelloApp"));
        device_.Tap(VK_TSOFT2);
        ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
        EXPECT_EQ(0, device_.ExitCode(program_).value_or(-1));
    }

    // Marks the transcript: keys and events from here on.
    void Mark() { mark_ = device_.Events().size(); }

    // The key messages windows of `className` received since the mark, as "down 37".
    std::vector<std::string> KeysOf(const std::string& className) const {
        std::vector<std::string> keys;
        std::vector<sim::DeviceEvent> events = device_.Events();
        for (std::size_t i = mark_; i < events.size(); ++i) {
            if (events[i].event != sim::events::kKey || events[i].Text("class") != className)
                continue;
            keys.push_back(events[i].Text("msg") + " " + std::to_string(events[i].Int("vk")));
        }
        return keys;
    }

    std::vector<sim::DeviceEvent> EventsSinceMark(const std::string& kind) const {
        std::vector<sim::DeviceEvent> events = device_.Events();
        std::vector<sim::DeviceEvent> out;
        for (std::size_t i = mark_; i < events.size(); ++i) {
            if (events[i].event == kind) out.push_back(events[i]);
        }
        return out;
    }

    std::string ClickSetting() const { return quorvel_test::KeyClickScript(device_); }

    std::uint32_t program_ = 0;
    std::size_t mark_ = 0;
};

TEST_F(KeyboardHookTest, EachDigitReachesTheBrowserAsItsKeystrokesThenItsOwnRelease) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    const std::vector<std::string> left = {"down 37", "up 37"};
    const std::vector<std::string> right = {"down 39", "up 39"};
    struct Case {
        char digit;
        std::vector<std::string> keystrokes;
    };
    // The first press right after Enable is translated already.
    const Case cases[] = {
        {'2', {"down 119", "up 119", "down 33", "up 33"}},
        {'8', {"down 120", "up 120", "down 34", "up 34"}},
        {'5', {"down 13", "up 13"}},
        {'4', Repeat(6, left)},
        {'6', Repeat(6, right)},
        {'1', Repeat(4, {"down 37", "up 37", "down 38", "up 38"})},
        {'3', Repeat(4, {"down 38", "up 38", "down 39", "up 39"})},
        {'7', Repeat(4, {"down 40", "up 40", "down 37", "up 37"})},
        {'9', Repeat(4, {"down 40", "up 40", "down 39", "up 39"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("digit ") + c.digit);
        Mark();
        device_.Tap(static_cast<std::uint8_t>(c.digit));
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_EQ(Then(c.keystrokes, {"up " + std::to_string(c.digit)}), KeysOf("IExplore"));
        std::vector<sim::DeviceEvent> consumed = EventsSinceMark(sim::events::kKeyConsumed);
        ASSERT_EQ(1u, consumed.size());
        EXPECT_EQ(c.digit, consumed[0].Int("vk"));
        EXPECT_EQ("down", consumed[0].Text("msg"));
    }
}

TEST_F(KeyboardHookTest, VolumeUpSwitchesOffAndOnAndTheClickFollowsEachPopup) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    ASSERT_EQ("", ClickSetting());  // Enable silenced it
    struct Step {
        const char* popup;
        const char* clickAfter;
        std::vector<std::string> eightGives;
    };
    const Step steps[] = {
        {"Quorvel is DISABLED!", "*default*", {"down 56", "up 56"}},
        {"Quorvel is ENABLED!", "", {"down 120", "up 120", "down 34", "up 34", "up 56"}},
    };
    std::size_t popup = 1;  // the first was Enable's
    for (const Step& step : steps) {
        SCOPED_TRACE(step.popup);
        const std::string before = ClickSetting();
        device_.Tap(kVolumeUp);
        std::optional<sim::PopupInfo> shown = device_.WaitForPopup(popup, kPatience);
        ASSERT_TRUE(shown);
        EXPECT_EQ(step.popup, shown->text);
        EXPECT_EQ(before, ClickSetting()) << "the click changes only after the popup";
        ASSERT_TRUE(device_.WaitForPopupClosed(popup, kPatience));
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_EQ(step.clickAfter, ClickSetting());
        ASSERT_TRUE(InFront("IExplore"));
        Mark();
        device_.Tap('8');
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_EQ(step.eightGives, KeysOf("IExplore"));
        ++popup;
    }
}

TEST_F(KeyboardHookTest, WhileAPopupIsInFrontEveryKeyPassesOnTheVolumeUpReleaseToo) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    Mark();
    device_.Press(kVolumeUp);
    ASSERT_TRUE(device_.WaitForPopup(1, kPatience));
    ASSERT_TRUE(device_.WaitUntil([&] { return InFront(kPopupClass); }, kPatience));
    device_.Release(kVolumeUp);
    device_.Tap('8');
    device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ((std::vector<std::string>{"up 117", "down 56", "up 56", "down 117", "up 117"}),
              KeysOf(kPopupClass));
    EXPECT_EQ(1u, EventsSinceMark(sim::events::kKeyConsumed).size())
        << "only the press that toggled";
    EXPECT_EQ(2u, device_.Popups().size()) << "a volume-up that passed on toggles nothing";
}

TEST_F(KeyboardHookTest, AnotherWindowInFrontGetsTheKeysUnchanged) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    std::uint32_t other = quorvel_test::StartTestWindowProcess(device_);
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.Foreground() && device_.Foreground()->pid == other; }, kPatience));
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    Mark();
    device_.Tap('8');
    device_.Tap(kVolumeUp);
    device_.Tap('5');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(
        (std::vector<std::string>{"down 56", "up 56", "down 117", "up 117", "down 53", "up 53"}),
        KeysOf(device_.Foreground()->className));
    EXPECT_TRUE(EventsSinceMark(sim::events::kKeyConsumed).empty());
    EXPECT_EQ(1u, device_.Popups().size());
}

// A hook of another program, put in before Quorvel's and so called after it: what it is
// given, as "down 50" ("+i" for an injected key). It consumes presses of 0.
struct LowerHook {
    std::mutex mutex;
    std::vector<std::string> seen;
    std::atomic<bool> installed{false};
    CallNextHookExFunc next = nullptr;

    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(seen, {});
    }
};
LowerHook* lowerHook = nullptr;

LRESULT CALLBACK LowerHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    {
        std::lock_guard lock(lowerHook->mutex);
        lowerHook->seen.push_back(std::string(wParam == WM_KEYDOWN ? "down " : "up ") +
                                  std::to_string(key->vkCode) +
                                  ((key->flags & LLKHF_INJECTED) != 0 ? "+i" : ""));
    }
    if (code == HC_ACTION && wParam == WM_KEYDOWN && key->vkCode == '0') return 1;
    return lowerHook->next(nullptr, code, wParam, lParam);
}

TEST_F(KeyboardHookTest, AHookAfterOursSeesWhatItPassesOnAndNothingItConsumes) {
    LowerHook lower;
    lowerHook = &lower;
    device_.StartInProgram([&] {
        quorvel_test::HookFunctions hooks = quorvel_test::HookFunctions::Load();
        lower.next = hooks.next;
        hooks.Install(LowerHookProc);
        lower.installed = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return lower.installed.load(); }, kPatience));
    ASSERT_NO_FATAL_FAILURE(Enable());
    lower.Take();
    struct Step {
        std::uint8_t key;
        std::vector<std::string> lowerSees;
        std::vector<std::string> browserGets;
    };
    const Step steps[] = {
        // Translated: the digit's press is consumed, its keystrokes and its release go on.
        {'2',
         {"down 119+i", "up 119+i", "down 33+i", "up 33+i", "up 50"},
         {"down 119", "up 119", "down 33", "up 33", "up 50"}},
        // The toggle's press is consumed; scrolling goes off.
        {kVolumeUp, {}, {}},
        {'8', {"down 56", "up 56"}, {"down 56", "up 56"}},
        // What the chain after ours answers is ours: its consumed press goes nowhere.
        {'0', {"down 48", "up 48"}, {"up 48"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key));
        Mark();
        device_.Tap(step.key);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        std::vector<std::string> seen = lower.Take();
        if (step.key == kVolumeUp) {
            ASSERT_TRUE(device_.WaitForPopupClosed(1, kPatience));
            ASSERT_TRUE(device_.WaitIdle(kPatience));
            ASSERT_TRUE(InFront("IExplore"));
            // Its release is swallowed while the browser is in front, or passed on to the
            // toggle's popup once that has come.
            std::erase(seen, "up 117");
        }
        EXPECT_EQ(step.lowerSees, seen);
        EXPECT_EQ(step.browserGets, KeysOf("IExplore"));
    }
}

// A window that gives the foreground up, leaving none, when told to.
constexpr UINT kLetGo = WM_USER + 1;

LRESULT CALLBACK LettingGoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLetGo) {
        SetActiveWindow(nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunLettingGoWindow() {
    quorvel_test::RegisterTestClass(TEXT("LettingGo"), LettingGoProc);
    CreateWindowExW(0, TEXT("LettingGo"), TEXT("LettingGo"), WS_VISIBLE, 0, 27, 240, 266, nullptr,
                    nullptr, GetModuleHandleW(nullptr), nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    return 0;
}

// Mended: with no browser running, a foreground lost between the map's questions made the
// browser check compare null with null and answer yes.
TEST_F(KeyboardHookTest, NoForegroundIsNotTheBrowserWhenNoBrowserRuns) {
    device_.InjectFault({"ShellExecuteEx", 0, 0, 1, 0});
    program_ = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_FALSE(device_.FindWindow("IExplore"));
    // A digit would be translated, volume-up would start a toggle.
    for (std::uint8_t key : {std::uint8_t{'5'}, kVolumeUp}) {
        SCOPED_TRACE("key " + std::to_string(key));
        device_.StartInProgram(RunLettingGoWindow);
        ASSERT_TRUE(device_.WaitUntil([&] { return InFront("LettingGo"); }, kPatience));
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        const std::uintptr_t front = device_.Foreground()->hwnd;
        Mark();
        const std::size_t asked = device_.CallCount(program_, "GetForegroundWindow");
        const std::size_t injected = device_.CallCount(program_, "keybd_event");
        const std::size_t threads = device_.CallCount(program_, "CreateThread");
        // The press's third look at the foreground, the browser check's, waits a while: the
        // window in front lets go meanwhile.
        device_.InjectFault({"GetForegroundWindow", program_, 2, 1, 0, 300});
        device_.Press(key);
        ASSERT_TRUE(device_.WaitUntil(
            [&] { return device_.CallCount(program_, "GetForegroundWindow") >= asked + 3; },
            kPatience));
        ASSERT_TRUE(device_.PostToWindow(front, kLetGo, 0, 0));
        device_.Release(key);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_FALSE(device_.Foreground());
        EXPECT_TRUE(EventsSinceMark(sim::events::kKeyConsumed).empty());
        EXPECT_EQ(injected, device_.CallCount(program_, "keybd_event"));
        EXPECT_EQ(threads, device_.CallCount(program_, "CreateThread"));
        EXPECT_EQ(1u, device_.Popups().size());
    }
}

TEST_F(KeyboardHookTest, AToggleWhoseThreadCannotStartIsConsumedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    ASSERT_EQ("", ClickSetting());
    device_.InjectFault({"CreateThread", program_, 0, 1, 0});
    Mark();
    device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(KeysOf("IExplore").empty()) << "the press and its release are ours";
    EXPECT_EQ(2u, EventsSinceMark(sim::events::kKeyConsumed).size());
    EXPECT_EQ(1u, device_.Popups().size());
    EXPECT_EQ("", ClickSetting());
    // Scrolling is still on.
    Mark();
    device_.Tap('8');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ((std::vector<std::string>{"down 120", "up 120", "down 34", "up 34", "up 56"}),
              KeysOf("IExplore"));
    // And the next press toggles as ever.
    device_.Tap(kVolumeUp);
    std::optional<sim::PopupInfo> popup = device_.WaitForPopup(1, kPatience);
    ASSERT_TRUE(popup);
    EXPECT_EQ("Quorvel is DISABLED!", popup->text);
}

// Faults that keep the hook from being installed: then nothing is translated, volume-up
// does nothing of ours, and Exit removes nothing.
struct HookFault {
    const char* name;
    sim::FaultSpec fault;
};

class HookFaultTest : public KeyboardHookTest, public ::testing::WithParamInterface<HookFault> {};

TEST_P(HookFaultTest, NoHookIsInstalledNothingIsTranslatedAndExitRemovesNone) {
    device_.InjectFault(GetParam().fault);
    ASSERT_NO_FATAL_FAILURE(Enable());
    // Nothing could give the click back later: the user's sound is back at once.
    EXPECT_EQ("*default*", ClickSetting());
    EXPECT_TRUE(device_.KeyClicksOn());
    Mark();
    device_.Tap('8');
    device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ((std::vector<std::string>{"down 56", "up 56", "down 117", "up 117"}),
              KeysOf("IExplore"));
    EXPECT_TRUE(device_.Events(sim::events::kHookInstall).empty());
    EXPECT_EQ(1u, device_.Popups().size());
    ASSERT_NO_FATAL_FAILURE(ShowAgainAndExit());
    EXPECT_EQ(0u, device_.CallCount(program_, "UnhookWindowsHookEx"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HookFaultTest,
    ::testing::Values(HookFault{"SetWindowsHookExW", {"SetWindowsHookExW", 0, 0, -1, 0}},
                      HookFault{"LoadLibraryW", {"LoadLibraryW", 0, 0, -1, 0}},
                      HookFault{"SetWindowsHookExWLookUp", {"GetProcAddressW", 0, 0, 1, 0}},
                      HookFault{"CallNextHookExLookUp", {"GetProcAddressW", 0, 1, 1, 0}},
                      HookFault{"UnhookWindowsHookExLookUp", {"GetProcAddressW", 0, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<HookFault>& info) { return std::string(info.param.name); });

TEST_F(KeyboardHookTest, ExitRemovesTheInstalledHookOnceAndWithoutEnableNothing) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    ASSERT_NO_FATAL_FAILURE(ShowAgainAndExit());
    std::vector<sim::DeviceEvent> installed = device_.Events(sim::events::kHookInstall);
    std::vector<sim::DeviceEvent> removed = device_.Events(sim::events::kHookRemove);
    ASSERT_EQ(1u, installed.size());
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(installed[0].Int("hook"), removed[0].Int("hook"));
    EXPECT_EQ(static_cast<std::int64_t>(program_), removed[0].Int("pid"));
    EXPECT_EQ(1u, device_.CallCount(program_, "UnhookWindowsHookEx"));
}

// A removal that fails is tried again, three times in all; then Exit goes on and ends the run.
TEST_F(KeyboardHookTest, AnUnhookThatAlwaysFailsIsTriedThreeTimesAndExitStillEnds) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    device_.InjectFault({"UnhookWindowsHookEx", program_, 0, -1, 0});
    ASSERT_NO_FATAL_FAILURE(ShowAgainAndExit());
    EXPECT_EQ(3u, device_.CallCount(program_, "UnhookWindowsHookEx"));
    EXPECT_TRUE(device_.Events(sim::events::kHookRemove).empty());
}

// Only HC_ACTION carries a key: any other code goes down the chain without its record read.
TEST_F(KeyboardHookTest, ACodeOtherThanActionIsPassedOnUnread) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    LRESULT passed = -1;
    quorvel_test::RunOnDevice(device_, [&] {
        // No record at all: reading it would fault.
        passed = KeyboardHookProc(HC_ACTION + 1, WM_KEYDOWN, 0);
        return 0;
    });
    EXPECT_EQ(0, passed);
}

// The whole 32-bit code is the key: codes whose low byte is a digit or volume-up are other
// keys, passed on down the chain with the browser in front and scrolling on.
TEST_F(KeyboardHookTest, CodesAboveTheByteArePassedOnWhole) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    struct Event {
        DWORD vk;
        WPARAM message;
    };
    const Event events[] = {{0x131, WM_KEYDOWN}, {0x175, WM_KEYDOWN}, {0x175, WM_KEYUP}};
    std::vector<LRESULT> results;
    const std::uint32_t pid = device_.StartInProgram([&] {
        for (const Event& event : events) {
            KBDLLHOOKSTRUCT record = {};
            record.vkCode = event.vk;
            results.push_back(
                KeyboardHookProc(HC_ACTION, event.message, reinterpret_cast<LPARAM>(&record)));
        }
        return 0;
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ((std::vector<LRESULT>{0, 0, 0}), results);
    EXPECT_EQ(3u, device_.CallCount(pid, "CallNextHookEx"));
    EXPECT_EQ(0u, device_.CallCount(pid, "keybd_event"));
    EXPECT_EQ(0u, device_.CallCount(pid, "CreateThread"));
}

// The user chooses another sound while scrolling is off: the toggle that silences the click
// again copies it afresh, and Exit puts back the new sound, not the one Enable found.
TEST_F(KeyboardHookTest, ASoundChosenWhileScrollingIsOffIsWhatExitPutsBack) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    for (std::size_t popup = 1; popup <= 2; ++popup) {
        if (popup == 2) {
            const std::u16string chime = u"*chime*";
            std::vector<std::uint8_t> bytes(
                reinterpret_cast<const std::uint8_t*>(chime.c_str()),
                reinterpret_cast<const std::uint8_t*>(chime.c_str() + chime.size() + 1));
            ASSERT_TRUE(device_.ChangeRegistryValue(sim::kRootCurrentUser,
                                                    u"ControlPanel\\Sounds\\Keypress", u"Script",
                                                    REG_SZ, bytes));
            device_.NotifySettingsChange(0xF2);
        }
        device_.Tap(kVolumeUp);
        ASSERT_TRUE(device_.WaitForPopupClosed(popup, kPatience));
        ASSERT_TRUE(device_.WaitIdle(kPatience));
    }
    ASSERT_EQ("", ClickSetting());
    ASSERT_NO_FATAL_FAILURE(ShowAgainAndExit());
    EXPECT_EQ("*chime*", ClickSetting());
    EXPECT_TRUE(device_.KeyClicksOn());
}

// Volume-up in the browser once Exit has begun (its restore of the click is being written,
// slowly, and its popup is not there yet): the toggle it starts flips nothing and shows
// nothing, and the user's click stays as Exit put it back.
TEST_F(KeyboardHookTest, AToggleAsExitBeginsChangesNeitherTheSwitchNorTheClick) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    std::optional<sim::WindowInfo> window = device_.FindWindow("HelloApp");
    ASSERT_TRUE(window);
    const std::size_t writes = device_.CallCount(program_, "RegCreateKeyExW");
    device_.InjectFault({"RegCreateKeyExW", program_, 0, 1, 0, 300});
    ASSERT_TRUE(device_.PostToWindow(window->hwnd, WM_COMMAND, 40004, 0));
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.CallCount(program_, "RegCreateKeyExW") > writes; }, kPatience));
    ASSERT_TRUE(InFront("IExplore"));
    device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
    std::vector<std::string> shown;
    for (const sim::PopupInfo& popup : device_.Popups()) shown.push_back(popup.text);
    EXPECT_EQ((std::vector<std::string>{"Quorvel activated!", "Thank you for using Quorvel!"}),
              shown);
    EXPECT_EQ(1, scrollingEnabled.load());
    EXPECT_EQ("*default*", ClickSetting());
}

TEST_F(KeyboardHookTest, ExitWithoutEnableRemovesNothingAndEndsWithZero) {
    program_ = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT2);
    ASSERT_TRUE(device_.WaitForExit(program_, kPatience));
    EXPECT_EQ(0, device_.ExitCode(program_).value_or(-1));
    EXPECT_EQ(0u, device_.CallCount(program_, "UnhookWindowsHookEx"));
    EXPECT_EQ(0u, device_.CallCount(program_, "SetWindowsHookExW"));
    ASSERT_EQ(1u, device_.Popups().size());
    EXPECT_EQ("Thank you for using Quorvel!", device_.Popups()[0].text);
}

// Enable chosen again after a second start showed the window: still one hook, so each event
// is decided once, and none is left after Exit.
TEST_F(KeyboardHookTest, EnableAgainKeepsTheOneHook) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.Tap(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("IExplore"));
    EXPECT_EQ(1u, device_.CallCount(program_, "SetWindowsHookExW"));
    Mark();
    device_.Tap('2');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ((std::vector<std::string>{"down 119", "up 119", "down 33", "up 33", "up 50"}),
              KeysOf("IExplore"));
    ASSERT_NO_FATAL_FAILURE(ShowAgainAndExit());
    EXPECT_EQ(device_.Events(sim::events::kHookInstall).size(),
              device_.Events(sim::events::kHookRemove).size());
}

// Volume-up pressed again before the first toggle's popup has taken the browser's place:
// the hook never waits, each press flips the switch once with a popup of its own, in order,
// and the click setting ends matching the switch.
TEST_F(KeyboardHookTest, OverlappingTogglesEachAnnounceTheirOwnStateInOrder) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    const std::size_t handles = device_.HandleCount(program_);
    // The first toggle's popup is slow to come: the next presses find the browser in front
    // (slow enough for them on a loaded host under the free pace too).
    device_.InjectFault({"FindResourceW", program_, 0, 1, 0, 2000});
    Mark();
    for (int i = 0; i < 3; ++i) device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::vector<sim::DeviceEvent> consumed;
    for (const sim::DeviceEvent& event : EventsSinceMark(sim::events::kKeyConsumed)) {
        if (event.Text("msg") == "down") consumed.push_back(event);
    }
    ASSERT_EQ(3u, consumed.size());
    std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(1 + consumed.size(), popups.size()) << "one popup for each press the hook took";
    for (std::size_t i = 1; i < popups.size(); ++i) {
        SCOPED_TRACE("toggle " + std::to_string(i));
        EXPECT_EQ(i % 2 == 1 ? "Quorvel is DISABLED!" : "Quorvel is ENABLED!", popups[i].text);
        if (i > 1) {
            EXPECT_GE(popups[i].shownAt, popups[i - 1].closedAt);
        }
    }
    // The hook took every press at once, not after the popups before it.
    for (const sim::DeviceEvent& event : consumed) EXPECT_LT(event.t, popups[1].closedAt);
    const bool on = popups.back().text == "Quorvel is ENABLED!";
    EXPECT_EQ(on ? "" : "*default*", ClickSetting());
    Mark();
    device_.Tap('5');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const std::vector<std::string> translated = {"down 13", "up 13", "up 53"};
    const std::vector<std::string> passed = {"down 53", "up 53"};
    EXPECT_EQ(on ? translated : passed, KeysOf("IExplore"));
    EXPECT_EQ(handles, device_.HandleCount(program_)) << "the toggle threads' handles go";
}

TEST_F(KeyboardHookTest, AKeyFloodDuringATogglePopupLosesNoKeyAndDoublesNone) {
    ASSERT_NO_FATAL_FAILURE(Enable());
    device_.Tap(kVolumeUp);
    ASSERT_TRUE(device_.WaitForPopup(1, kPatience));
    ASSERT_TRUE(device_.WaitUntil([&] { return InFront(kPopupClass); }, kPatience));
    Mark();
    constexpr int kTaps = 200;
    for (int i = 0; i < kTaps; ++i) device_.Tap(static_cast<std::uint8_t>('1' + i % 9));
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::vector<std::string> expected;
    for (int i = 0; i < kTaps; ++i) {
        const std::string vk = std::to_string('1' + i % 9);
        expected.push_back("down " + vk);
        expected.push_back("up " + vk);
    }
    std::vector<std::string> received = KeysOf(kPopupClass);
    std::vector<std::string> afterwards = KeysOf("IExplore");
    // Keys pressed while the popup showed went to it; any after it closed, to the browser
    // untranslated (translation is off now), in order and each once.
    received.insert(received.end(), afterwards.begin(), afterwards.end());
    // The volume-up release may come before or after the mark, to the popup.
    std::erase(received, "up 117");
    EXPECT_EQ(expected, received);
}

}  // namespace
