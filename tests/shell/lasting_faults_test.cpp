// Whole runs (start, Enable, volume-up off and on, a second start, Exit) in which, from the
// n-th call of one operation on, every call of it fails: a registry that stays full or
// unreadable, a storage card pulled out, a platform that refuses every end of a dialog or the
// hook's removal, or every new thread. The program's retries give up, and still every run
// ends by itself with 0 at Exit and leaves no window behind; each row says what the person
// sees instead (the popups, the click sound at the end, a hook left in the chain).
//
// whole_run_faults_test.cpp fails each call once; the fault sweep (tests/sweep) every call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/registry_bytes.h"

namespace {

using quorvel_test::EventsOf;
using quorvel_test::kPatience;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";
const std::u16string kUserSound = u"user.wav";
constexpr std::uint32_t kProgram = 2;  // the program's pid on a fresh device

const std::vector<std::string> kEveryPopup = {"Quorvel activated!", "Quorvel is DISABLED!",
                                              "Quorvel is ENABLED!",
                                              "Thank you for using Quorvel!"};

struct LastingFault {
    const char* name;
    const char* function;
    int from;  // calls of the program that still succeed before every later one fails
    // What the person sees instead.
    std::vector<std::string> popups = kEveryPopup;
    std::u16string clickAtEnd = kUserSound;
    bool hookLeft = false;
    bool pictures = true;  // the popups draw their pictures
};

void PrintTo(const LastingFault& row, std::ostream* out) {
    *out << row.name;
}

// The n-th call (from 0) of each function in a run without faults names the call site.
const LastingFault kLastingFaults[] = {
    // A registry that takes no write from Enable's silence on: the click is never silenced.
    {"RegistryFullFromEnable", "RegCreateKeyExW", 0},
    // From the restore of volume-up's off on: the silence written before stays for good.
    {"RegistryFullFromTheToggleOff", "RegCreateKeyExW", 1, kEveryPopup, u""},
    {"RegistryFullFromExit", "RegCreateKeyExW", 3, kEveryPopup, u""},
    // A registry no read gets through to: nothing could be given back, so nothing is silenced.
    {"RegistryUnreadableFromEnable", "RegOpenKeyExW", 0},
    // A storage card pulled out before the start: no picture file can be made; the info
    // screen and the popups go without pictures.
    {"CardPulledOutBeforeStart", "fopen", 0, kEveryPopup, kUserSound, false, false},
    // The program's resources unreadable from Enable's popup on: no popup shows.
    {"ResourcesUnreadableFromEnablesPopup", "FindResourceW", 4, {}},
    // No dialog can be made from the first toggle's popup on.
    {"DialogsRefusedFromTheToggle", "DialogBoxIndirectParamW", 1, {"Quorvel activated!"}},
    // No thread can start from the first toggle on: volume-up toggles nothing, and Exit's popup,
    // without its timer, does not show.
    {"ThreadsRefusedFromTheToggle", "CreateThread", 1, {"Quorvel activated!"}},
    // Every end of a dialog refused: each popup destroys itself after its end's three tries.
    {"PopupEndsRefused", "EndDialog", 0},
    // The hook's removal refused: three tries, then the hook stays in the chain, a dead end
    // once the program has ended.
    {"HookRemovalRefused", "UnhookWindowsHookEx", 0, kEveryPopup, kUserSound, true},
};

class LastingFaultTest : public quorvel_test::DeviceTest,
                         public ::testing::WithParamInterface<LastingFault> {
  protected:
    void Tap(std::uint8_t vk) {
        device_.Tap(vk);
        ASSERT_TRUE(device_.WaitIdle(kPatience)) << device_.Waits();
    }
};

TEST_P(LastingFaultTest, TheRunStillEndsByItselfAndLosesWhatNothingCouldKeep) {
    const LastingFault& row = GetParam();
    ASSERT_TRUE(device_.SetRegistryString(sim::kRootCurrentUser, kKeypress, u"Script", kUserSound));
    device_.InjectFault(sim::FaultSpec{row.function, kProgram, row.from, -1, 0});

    ASSERT_EQ(device_.StartProgram(), kProgram);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("HelloApp"));
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TSOFT1));
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TVOLUMEUP));
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TVOLUMEUP));
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("HelloApp"));
    device_.Tap(VK_TSOFT2);

    ASSERT_NO_FATAL_FAILURE(quorvel_test::ExpectEndedByItselfLeavingNoWindow(device_, kProgram));

    std::vector<std::string> shown;
    for (const sim::PopupInfo& popup : device_.Popups()) {
        shown.push_back(popup.text);
        EXPECT_TRUE(popup.closed) << popup.text;
        EXPECT_EQ(popup.picture > 0, row.pictures) << popup.text;
    }
    EXPECT_EQ(shown, row.popups);
    EXPECT_EQ(device_.GetRegistryValue(sim::kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, quorvel_test::TextBytes(row.clickAtEnd)}));
    EXPECT_EQ(EventsOf(device_, sim::events::kHookInstall, kProgram).size() -
                  EventsOf(device_, sim::events::kHookRemove, kProgram).size(),
              row.hookLeft ? 1u : 0u);
    // The fault was used: the row names a call the run makes.
    EXPECT_GE(device_.CallCount(kProgram, row.function), static_cast<std::size_t>(row.from + 1));
}

INSTANTIATE_TEST_SUITE_P(EveryCallFailsFromOneOn, LastingFaultTest,
                         ::testing::ValuesIn(kLastingFaults),
                         [](const ::testing::TestParamInfo<LastingFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
