// Volume-up toggles overlapping one another and their popups while the keypad is flooded with
// digits, for some seconds of device time, in a random (seeded) pattern and schedule: every
// toggle flips the switch once and announces its own state in press order, and every key
// reaches a window once, as the navigation key map makes it or unchanged. The seed varies
// which ready thread the device runs at each switch too; on the tsan preset's free pace the
// threads race on the host's cores, where a race or a lock taken in the wrong order shows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "keys/navigation_key_map.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

constexpr std::uint8_t kVolumeUp = VK_TVOLUMEUP;
constexpr const char* kDisabled = "Quorvel is DISABLED!";
constexpr const char* kEnabled = "Quorvel is ENABLED!";

// Device time within which the bursts of volume-up presses start; the flood goes on until
// their popups have all closed.
constexpr std::uint32_t kStressMs = 5000;
// Digit taps the flood lets be on their way at once: the input queue stays short, so that a
// slow build (tsan on two cores) gets the same pattern, only fewer keys.
constexpr int kTapsInFlight = 8;
// Toggles whose popups have not closed yet, at most, when a burst of presses starts: the
// popups show one after another, 1.5 s each, and the test waits for them all.
constexpr int kPendingBeforeBurst = 1;

bool IsDigit(std::int64_t vk) {
    return vk >= '1' && vk <= '9';
}

std::string KeyName(const std::string& msg, std::int64_t vk) {
    return msg + " " + std::to_string(vk);
}

// What the test follows as the events come, to pace itself; the checks read the transcript.
// Read after WaitForListeners, when it has heard everything so far.
struct Counts {
    int digitUps = 0;       // digit releases that went to a window
    int volumeUpDowns = 0;  // volume-up presses the hook took or that went to a window
    int toggles = 0;        // volume-up presses the hook took
    int popupsClosed = 0;
};

struct Progress : Counts {
    std::mutex mutex;
    std::size_t skip = 0;  // events before the stress
    std::size_t seen = 0;

    Counts Now() {
        std::lock_guard lock(mutex);
        return *this;
    }

    void Hear(const sim::DeviceEvent& event) {
        std::lock_guard lock(mutex);
        if (seen++ < skip) return;
        const std::int64_t vk = event.Int("vk");
        const bool down = event.Text("msg") == "down";
        const bool arrived =
            event.event == sim::events::kKey || event.event == sim::events::kKeyDiscarded;
        if (arrived && !down && IsDigit(vk)) ++digitUps;
        if ((arrived || event.event == sim::events::kKeyConsumed) && down && vk == kVolumeUp) {
            ++volumeUpDowns;
            if (event.event == sim::events::kKeyConsumed) ++toggles;
        }
        if (event.event == sim::events::kPopupClose) ++popupsClosed;
    }
};

// The whole run in one number: what every event said, and when.
constexpr const char* kDigestLabel = "run digest ";
std::uint64_t RunDigest(const std::vector<sim::DeviceEvent>& events) {
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const sim::DeviceEvent& event : events) {
        for (char c : event.ToJsonLine()) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        }
    }
    return hash;
}

// The seed of the press pattern and of the device's schedule: from QUORVEL_STRESS_SEED, or the
// test's own.
unsigned StressSeed(unsigned own) {
    if (const char* given = std::getenv("QUORVEL_STRESS_SEED")) {
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return own;
}

class ToggleAndKeyFloodStressTest : public quorvel_test::DeviceTest,
                                    public ::testing::WithParamInterface<unsigned> {
  protected:
    ToggleAndKeyFloodStressTest()
        : DeviceTest("qvga", sim::QuorvelProgram(), sim::Schedule{.seed = StressSeed(GetParam())}) {
    }

    void Enable() { StartAndEnable(&program_); }
    bool BrowserInFront() const { return InFront("IExplore"); }

    std::string ClickSetting() const { return quorvel_test::KeyClickScript(device_); }

    // What the listener has heard so far, all of it.
    Counts Heard() {
        device_.WaitForListeners();
        return progress_->Now();
    }

    std::uint32_t program_ = 0;
    std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
};

TEST_P(ToggleAndKeyFloodStressTest, EveryToggleFlipsOnceInOrderAndEveryKeyArrivesOnce) {
    const unsigned seed = StressSeed(GetParam());
    std::cout << "seed " << seed << " (QUORVEL_STRESS_SEED=" << seed
              << " makes the same run again)\n";
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    ASSERT_NO_FATAL_FAILURE(Enable());
    const std::size_t mark = device_.Events().size();
    progress_->skip = mark;
    device_.OnEvent(
        [progress = progress_](const sim::DeviceEvent& event) { progress->Hear(event); });

    // Digits tapped at a random pace, a few in flight at a time, with bursts of volume-up
    // presses at random moments while the browser is in front; some of their popups are slow
    // to come, so that the next presses still find the browser. All in device time: the same
    // seed gives the same run.
    int taps[9] = {};
    int totalTaps = 0;
    int volumeUpTaps = 0;
    auto tapDigit = [&] {
        if (totalTaps - Heard().digitUps >= kTapsInFlight) return;
        const int digit = static_cast<int>(random() % 9);
        device_.Tap(static_cast<std::uint8_t>('1' + digit));
        ++taps[digit];
        ++totalTaps;
    };
    const std::uint32_t start = device_.Now();
    for (bool first = true; device_.Now() - start < kStressMs;) {
        tapDigit();
        device_.Run(sim::Milliseconds(random() % 4));
        const Counts heard = Heard();
        const bool burstDue = random() % 40 == 0 || first;
        if (!burstDue || heard.toggles - heard.popupsClosed > kPendingBeforeBurst ||
            !BrowserInFront()) {
            continue;
        }
        // A slow popup leaves the browser in front for the next presses of its burst (the
        // first burst has two or three, so that some presses overlap however the rest falls).
        const int burst =
            first ? 2 + static_cast<int>(random() % 2) : 1 + static_cast<int>(random() % 3);
        first = false;
        if (burst > 1 || random() % 2 == 0) {
            const std::uint32_t delayMs = 200 + random() % 300;
            device_.InjectFault({"FindResourceW", program_, 0, 1, 0, delayMs});
        }
        for (int i = 0; i < burst; ++i) {
            device_.Tap(kVolumeUp);
            ++volumeUpTaps;
            device_.Run(sim::Milliseconds(random() % 30));
        }
        ASSERT_TRUE(
            device_.WaitUntil([&] { return Heard().volumeUpDowns == volumeUpTaps; }, kPatience))
            << "a volume-up press went nowhere";
    }
    // The flood goes on until every popup has closed.
    const std::uint32_t closing = device_.Now();
    while (Heard().popupsClosed != Heard().toggles) {
        ASSERT_LT(device_.Now() - closing, 30000u) << "the popups stopped closing";
        tapDigit();
        device_.Run(sim::Milliseconds(random() % 4));
    }
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_EQ(Heard().digitUps, totalTaps) << "the digit keys stopped arriving";
    ASSERT_TRUE(BrowserInFront());

    const std::vector<sim::DeviceEvent> all = device_.Events();
    const std::vector<sim::DeviceEvent> events(all.begin() + static_cast<std::ptrdiff_t>(mark),
                                               all.end());

    // The switch: on after Enable, flipped by each press the hook took. A digit press the hook
    // translated must have found it on. When its key-consumed is written the switch has
    // flipped at most once for each press taken so far, and at least once for each popup
    // closed so far: a popup closes 1.5 s after its flip, and the hook answered within the
    // 1 s the input system waits for it, or the press would not have been taken.
    struct Popup {
        std::string text;
        std::uint32_t shownAt = 0;
        std::uint32_t closedAt = 0;
        bool closed = false;
    };
    std::vector<Popup> popups;
    std::map<std::int64_t, std::size_t> popupByWindow;
    int toggles = 0;
    int closed = 0;
    int overlapping = 0;  // presses taken while an earlier toggle's popup was still to close
    int volumeUpUpsSwallowed = 0;
    int discarded = 0;
    std::map<char, int> translated;
    std::map<std::string, int> received;
    for (const sim::DeviceEvent& event : events) {
        const std::int64_t vk = event.Int("vk");
        const std::string msg = event.Text("msg");
        if (event.event == sim::events::kKeyConsumed) {
            if (vk == kVolumeUp && msg == "down") {
                if (closed < toggles) ++overlapping;
                ++toggles;
            } else if (vk == kVolumeUp && msg == "up") {
                ++volumeUpUpsSwallowed;
            } else if (IsDigit(vk) && msg == "down") {
                ++translated[static_cast<char>(vk)];
                EXPECT_TRUE(closed % 2 == 0 || toggles > closed)
                    << "digit " << static_cast<char>(vk) << " translated at " << event.t
                    << " ms while the switch was off";
            } else {
                ADD_FAILURE() << "the hook took " << event.ToJsonLine();
            }
        } else if (event.event == sim::events::kKey) {
            ++received[KeyName(msg, vk)];
        } else if (event.event == sim::events::kCommand && event.Int("id") == IDOK) {
            // An Enter that reached a popup come to the front meanwhile is its OK command, taken
            // in place of the key (the popup goes on showing).
            ++received[KeyName("down", VK_RETURN)];
        } else if (event.event == sim::events::kKeyDiscarded) {
            // Gone to a popup that closed before it read them: the popup would have done
            // nothing with them. The browser reads all of its own.
            EXPECT_EQ("#32770", event.Text("class")) << event.ToJsonLine();
            ++received[KeyName(msg, vk)];
            ++discarded;
        } else if (event.event == sim::events::kPopupShow) {
            popupByWindow[event.Int("hwnd")] = popups.size();
            popups.push_back(Popup{event.Text("text"), event.t});
        } else if (event.event == sim::events::kPopupClose) {
            auto shown = popupByWindow.find(event.Int("hwnd"));
            ASSERT_NE(shown, popupByWindow.end()) << event.ToJsonLine();
            popups[shown->second].closed = true;
            popups[shown->second].closedAt = event.t;
            popupByWindow.erase(shown);
            ++closed;
        } else if (event.event == sim::events::kSlowHook) {
            ADD_FAILURE() << "the hook was passed over: " << event.ToJsonLine();
        }
    }
    std::cout << volumeUpTaps << " volume-up presses, " << toggles << " toggles (" << overlapping
              << " before the popup before had closed), " << totalTaps << " digit taps over "
              << device_.Now() - start << " ms, " << discarded
              << " keys discarded with their popup\n";
    std::cout << kDigestLabel << RunDigest(events) << "\n";

    // Each toggle: one popup of its own, its text the state it flipped to, in press order and
    // one at a time.
    ASSERT_EQ(static_cast<std::size_t>(toggles), popups.size());
    for (std::size_t i = 0; i < popups.size(); ++i) {
        SCOPED_TRACE("toggle " + std::to_string(i + 1));
        EXPECT_EQ(i % 2 == 0 ? kDisabled : kEnabled, popups[i].text);
        EXPECT_TRUE(popups[i].closed);
        if (i > 0) {
            EXPECT_GE(popups[i].shownAt, popups[i - 1].closedAt);
        }
    }
    EXPECT_GT(overlapping, 0) << "no toggle overlapped another: the stress missed its point";

    // Every key once: a translated digit press as its keystrokes, any other press and every
    // release as it was, to whichever window was in front (read by it, or discarded with a
    // popup that closed first).
    std::map<std::string, int> expected;
    for (char digit = '1'; digit <= '9'; ++digit) {
        const int tapped = taps[digit - '1'];
        if (tapped > translated[digit]) {
            expected[KeyName("down", digit)] = tapped - translated[digit];
        }
        if (tapped > 0) expected[KeyName("up", digit)] = tapped;
        const NavigationKeyRow& row = NavigationKeyMap[digit - '1'];
        for (const SyntheticKeystroke& keystroke : row.keystrokes) {
            const bool up = (keystroke.flags & KEYEVENTF_KEYUP) != 0;
            if (translated[digit] > 0) {
                expected[KeyName(up ? "up" : "down", keystroke.virtualKey)] += translated[digit];
            }
        }
    }
    if (volumeUpTaps > toggles) expected[KeyName("down", kVolumeUp)] = volumeUpTaps - toggles;
    if (volumeUpTaps > volumeUpUpsSwallowed) {
        expected[KeyName("up", kVolumeUp)] = volumeUpTaps - volumeUpUpsSwallowed;
    }
    EXPECT_EQ(expected, received);

    // The switch and the click setting end as the last popup said.
    const bool on = toggles % 2 == 0;
    EXPECT_EQ(on ? "" : "*default*", ClickSetting());
    const std::size_t before = device_.Events().size();
    device_.Tap('5');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::vector<std::string> fiveGives;
    const std::vector<sim::DeviceEvent> after = device_.Events();
    for (std::size_t i = before; i < after.size(); ++i) {
        if (after[i].event == sim::events::kKey && after[i].Text("class") == "IExplore") {
            fiveGives.push_back(KeyName(after[i].Text("msg"), after[i].Int("vk")));
        }
    }
    const std::vector<std::string> translatedFive = {"down 13", "up 13", "up 53"};
    const std::vector<std::string> passedFive = {"down 53", "up 53"};
    EXPECT_EQ(on ? translatedFive : passedFive, fiveGives);
}

// A few seeds of the pattern and the schedule each time; QUORVEL_STRESS_SEED replays one.
INSTANTIATE_TEST_SUITE_P(Seeds, ToggleAndKeyFloodStressTest,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// A printed seed replays its run exactly: the same seed, run again in a fresh process (as
// QUORVEL_STRESS_SEED asks), gives the same events at the same device times.
std::string DigestOfARunWithSeed(unsigned seed) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "QUORVEL_STRESS_SEED=" + std::to_string(seed) + " '" + self +
                                "' --gtest_filter=Seeds/ToggleAndKeyFloodStressTest.*/0 2>&1";
    std::string output;
    if (FILE* run = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, run) != nullptr) output += buffer;
        pclose(run);
    }
    const std::size_t at = output.find(kDigestLabel);
    if (at == std::string::npos) return "no digest in:\n" + output;
    return output.substr(at, output.find('\n', at) - at);
}

TEST(StressReplayTest, APrintedSeedReplaysTheSameRun) {
    if (sim::PaceFromEnvironment() == sim::Pace::Free) GTEST_SKIP() << "the device runs free";
    const std::string first = DigestOfARunWithSeed(11);
    ASSERT_EQ(first.rfind(kDigestLabel, 0), 0u) << first;
    EXPECT_EQ(DigestOfARunWithSeed(11), first);
    EXPECT_NE(DigestOfARunWithSeed(12), first) << "another seed, another run";
}

}  // namespace
