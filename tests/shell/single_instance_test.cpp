// The single-instance protocol: a newcomer finds the earlier instance by the mutex "HelloApp"
// and its window (class "HelloApp", the title of string 103), brings it forward and ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::CallsAmong;
using quorvel_test::Details;
using quorvel_test::EventsOf;
using quorvel_test::Hex;
using quorvel_test::kPatience;
using quorvel_test::ProgramString;
using sim::PeerInstanceScript;
using sim::WindowInfo;

class SingleInstanceTest : public quorvel_test::DeviceTest {
  protected:
    SingleInstanceTest() = default;
    explicit SingleInstanceTest(const sim::Schedule& schedule)
        : DeviceTest("qvga", sim::QuorvelProgram(), schedule) {}

    std::u16string Title() const { return quorvel_test::Wide(title_); }

    // An earlier instance that holds the mutex by the time this returns. A window delay of
    // -1 means no window; a lifetime of -1, until the device shuts down.
    std::uint32_t StartEarlierInstance(int windowDelayMs, bool windowVisible = true,
                                       int lifetimeMs = -1) {
        PeerInstanceScript script;
        script.title = Title();
        script.windowDelayMs = windowDelayMs;
        script.windowVisible = windowVisible;
        script.lifetimeMs = lifetimeMs;
        std::uint32_t pid = device_.StartPeerInstance(script);
        EXPECT_TRUE(
            device_.WaitUntil([&] { return device_.NamedMutexExists(u"HelloApp"); }, kPatience));
        return pid;
    }

    // The window of that class, once it exists (and, when asked, is shown).
    WindowInfo WaitForWindow(const std::string& className, bool shown = false) {
        std::optional<WindowInfo> window;
        EXPECT_TRUE(device_.WaitUntil(
            [&] {
                window = device_.FindWindow(className);
                return window.has_value() && (!shown || window->visible);
            },
            kPatience))
            << "no window of class " << className;
        return window.value_or(WindowInfo{});
    }

    // Puts a window of some other application in front.
    void ShowOtherWindow() {
        device_.StartPeerInstance(
            PeerInstanceScript{.mutexName = u"Other", .windowClass = u"Other", .title = u"Other"});
        ASSERT_TRUE(device_.WaitUntil(
            [&] {
                std::optional<WindowInfo> front = device_.Foreground();
                return front && front->className == "Other";
            },
            kPatience));
    }

    std::uint32_t RunNewcomer() {
        std::uint32_t pid = device_.StartProgram();
        EXPECT_TRUE(device_.WaitForExit(pid, kPatience)) << "the newcomer did not end";
        EXPECT_EQ(device_.ExitCode(pid), 0);
        return pid;
    }

    std::string SearchDetail() const { return "\"HelloApp\", \"" + title_ + "\""; }

    // What the newcomer does while it looks for the earlier instance.
    std::vector<std::string> InstanceCalls(std::uint32_t pid) const {
        return CallsAmong(device_.Trace(pid), {"CreateMutexW", "CloseHandle", "FindWindowW",
                                               "Sleep", "SetForegroundWindow", "ShowWindow",
                                               "RegisterClassW", "CreateWindowExW"});
    }

    // The calls of `attempts` attempts that find nothing, searching twice around a pause.
    static std::vector<std::string> FruitlessAttempts(int attempts) {
        std::vector<std::string> calls;
        for (int i = 0; i < attempts; ++i) {
            calls.insert(calls.end(),
                         {"CreateMutexW", "CloseHandle", "FindWindowW", "Sleep", "FindWindowW"});
        }
        return calls;
    }

    void ExpectBroughtForward(std::uint32_t newcomer, const WindowInfo& earlier) {
        EXPECT_EQ(Details(device_.Trace(newcomer, "SetForegroundWindow")),
                  std::vector<std::string>{Hex(earlier.hwnd | 1)});
        EXPECT_EQ(Details(device_.Trace(newcomer, "ShowWindow")),
                  std::vector<std::string>{Hex(earlier.hwnd) + ", 1"});
        std::optional<WindowInfo> front = device_.Foreground();
        ASSERT_TRUE(front.has_value());
        EXPECT_EQ(front->hwnd, earlier.hwnd);
        EXPECT_TRUE(front->visible);
        // In front of every other window on the screen (its hidden menu bar, an owned
        // window, stays in front of it).
        std::vector<WindowInfo> shown;
        for (const WindowInfo& window : device_.Windows()) {
            if (window.visible) shown.push_back(window);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().hwnd, earlier.hwnd);
        EXPECT_EQ(device_.CallCount(newcomer, "RegisterClassW"), 0u);
        EXPECT_EQ(device_.CallCount(newcomer, "CreateWindowExW"), 0u);
        EXPECT_TRUE(EventsOf(device_, sim::events::kWindowCreate, newcomer).empty());
    }

    const std::string title_ = ProgramString(103);
};

TEST_F(SingleInstanceTest, WindowOnScreenComesToTheForegroundAndTheNewcomerEnds) {
    std::uint32_t peer = StartEarlierInstance(0);
    WindowInfo earlier = WaitForWindow("HelloApp", true);
    ShowOtherWindow();

    std::uint32_t newcomer = RunNewcomer();

    EXPECT_EQ(InstanceCalls(newcomer),
              (std::vector<std::string>{"CreateMutexW", "CloseHandle", "FindWindowW",
                                        "SetForegroundWindow", "ShowWindow"}));
    EXPECT_EQ(Details(device_.Trace(newcomer, "CreateMutexW")),
              std::vector<std::string>{"\"HelloApp\""});
    EXPECT_EQ(Details(device_.Trace(newcomer, "FindWindowW")),
              std::vector<std::string>{SearchDetail()});
    ExpectBroughtForward(newcomer, earlier);
    EXPECT_TRUE(device_.IsRunning(peer));
    EXPECT_TRUE(device_.NamedMutexExists(u"HelloApp"));
}

TEST_F(SingleInstanceTest, HiddenWindowIsFoundShownAgainAndBroughtForward) {
    StartEarlierInstance(0, false);
    WindowInfo earlier = WaitForWindow("HelloApp");
    ASSERT_FALSE(earlier.visible);
    ShowOtherWindow();

    std::uint32_t newcomer = RunNewcomer();

    ExpectBroughtForward(newcomer, earlier);
    bool shown = false;
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kWindowShow)) {
        shown = shown || event.Int("hwnd") == static_cast<std::int64_t>(earlier.hwnd);
    }
    EXPECT_TRUE(shown);
}

TEST_F(SingleInstanceTest, WindowAppearingLateIsFoundByTheSearchAfterTheThirdPause) {
    // The window turns up 1250 ms after the peer starts: after the third attempt's first
    // search (about 1000 ms) and before its second (about 1500 ms).
    StartEarlierInstance(1250);
    std::uint32_t newcomer = RunNewcomer();

    std::vector<std::string> expected = FruitlessAttempts(2);
    expected.insert(expected.end(), {"CreateMutexW", "CloseHandle", "FindWindowW", "Sleep",
                                     "FindWindowW", "SetForegroundWindow", "ShowWindow"});
    EXPECT_EQ(InstanceCalls(newcomer), expected);
    EXPECT_EQ(device_.CallCount(newcomer, "CreateMutexW"), 3u);
    EXPECT_EQ(device_.CallCount(newcomer, "FindWindowW"), 6u);
    EXPECT_EQ(Details(device_.Trace(newcomer, "Sleep")),
              (std::vector<std::string>{"500", "500", "500"}));
    ExpectBroughtForward(newcomer, WaitForWindow("HelloApp"));
}

TEST_F(SingleInstanceTest, InstanceEndingWhileTheNewcomerWaitsLeavesTheNewcomerRunning) {
    // The earlier instance never shows a window and ends after 700 ms, during the newcomer's
    // second attempt; the third attempt creates the mutex afresh.
    std::uint32_t peer = StartEarlierInstance(-1, true, 700);
    std::uint32_t newcomer = device_.StartProgram();
    ASSERT_TRUE(device_.WaitForExit(peer, kPatience));
    EXPECT_EQ(device_.ExitCode(peer), 0);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    WindowInfo window = WaitForWindow("HelloApp", true);

    std::vector<std::string> expected = FruitlessAttempts(2);
    expected.insert(expected.end(), {"CreateMutexW", "RegisterClassW", "CreateWindowExW"});
    // The newcomer's own window: shown with the start-up show command.
    expected.push_back("ShowWindow");
    EXPECT_EQ(InstanceCalls(newcomer), expected);
    EXPECT_EQ(device_.CallCount(newcomer, "SetForegroundWindow"), 0u);

    std::vector<sim::TraceEntry> mutexes = device_.Trace(newcomer, "CreateMutexW");
    ASSERT_EQ(mutexes.size(), 3u);
    std::vector<sim::DeviceEvent> exits = EventsOf(device_, sim::events::kProcessExit, peer);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_LE(exits[0].t, mutexes[2].t);
    EXPECT_GT(exits[0].t, mutexes[1].t);

    EXPECT_TRUE(device_.IsRunning(newcomer));
    EXPECT_EQ(window.pid, newcomer);
    EXPECT_EQ(window.title, title_);
    EXPECT_TRUE(window.visible);
    ASSERT_TRUE(device_.Foreground().has_value());
    EXPECT_EQ(device_.Foreground()->hwnd, window.hwnd);
    EXPECT_TRUE(device_.NamedMutexExists(u"HelloApp"));
}

TEST_F(SingleInstanceTest, WindowNeverAppearingFailsAfterFiveAttempts) {
    std::uint32_t peer = StartEarlierInstance(-1);
    std::uint32_t newcomer = RunNewcomer();

    EXPECT_EQ(InstanceCalls(newcomer), FruitlessAttempts(5));
    EXPECT_EQ(device_.CallCount(newcomer, "CreateMutexW"), 5u);
    EXPECT_EQ(device_.CallCount(newcomer, "CloseHandle"), 5u);
    EXPECT_EQ(device_.CallCount(newcomer, "FindWindowW"), 10u);
    EXPECT_EQ(Details(device_.Trace(newcomer, "Sleep")), std::vector<std::string>(5, "500"));
    EXPECT_EQ(Details(device_.Trace(newcomer, "FindWindowW")),
              std::vector<std::string>(10, SearchDetail()));
    EXPECT_TRUE(EventsOf(device_, sim::events::kWindowCreate, newcomer).empty());
    EXPECT_TRUE(device_.Events(sim::events::kWindowShow).empty());
    // The earlier instance is left as it was.
    EXPECT_TRUE(device_.IsRunning(peer));
    EXPECT_TRUE(device_.NamedMutexExists(u"HelloApp"));
}

// Only 183 tells of an earlier instance: a new mutex may leave behind whatever error an earlier
// call left there, and this start is then the only one.
TEST_F(SingleInstanceTest, FirstStartWithAStaleLastErrorRunsAsTheOnlyInstance) {
    device_.InjectFault(sim::FaultSpec{
        .function = "CreateMutexW", .times = 1, .leavesError = ERROR_INVALID_PARAMETER});
    const std::uint32_t pid = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    ASSERT_TRUE(device_.IsRunning(pid));
    EXPECT_EQ(InstanceCalls(pid), (std::vector<std::string>{"CreateMutexW", "RegisterClassW",
                                                            "CreateWindowExW", "ShowWindow"}));
    EXPECT_TRUE(device_.NamedMutexExists(u"HelloApp"));
    const WindowInfo window = WaitForWindow("HelloApp", true);
    EXPECT_EQ(window.pid, pid);
    ASSERT_TRUE(device_.Foreground().has_value());
    EXPECT_EQ(device_.Foreground()->hwnd, window.hwnd);
    // The info screen: its usage lines drawn.
    std::vector<std::string> drawn = Details(device_.Trace(pid, "DrawTextW"));
    for (const char* line : {"2,8 Up/Down 4,6 Left/Right", "VolumeUP - switch On/Off"}) {
        bool found = false;
        for (const std::string& detail : drawn) found |= detail.find(line) != std::string::npos;
        EXPECT_TRUE(found) << line;
    }
}

TEST_F(SingleInstanceTest, SecondCopyOfTheProgramBringsTheFirstForward) {
    std::uint32_t first = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    WindowInfo window = WaitForWindow("HelloApp");
    ASSERT_EQ(window.pid, first);
    ShowOtherWindow();

    std::uint32_t second = RunNewcomer();

    EXPECT_EQ(Details(device_.Trace(second, "FindWindowW")),
              std::vector<std::string>{SearchDetail()});
    ExpectBroughtForward(second, window);
    EXPECT_TRUE(device_.IsRunning(first));
    int mainWindows = 0;
    for (const WindowInfo& each : device_.Windows()) mainWindows += each.className == "HelloApp";
    EXPECT_EQ(mainWindows, 1);
}

// Two copies started at the same moment race for the mutex: one wins it and runs, the other
// finds the winner's window, brings it forward and ends. Each copy has globals of its own, so
// the race is only for the mutex (ThreadSanitizer sees no other). Each seed interleaves the
// two copies' threads another way.
class CopiesAtOnceTest : public SingleInstanceTest,
                         public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    CopiesAtOnceTest() : SingleInstanceTest(sim::Schedule{.seed = GetParam()}) {}
};

TEST_P(CopiesAtOnceTest, LeaveOneRunningThatTheOtherBringsForward) {
    const std::uint32_t a = device_.StartProgram();
    const std::uint32_t b = device_.StartProgram();
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(device_.WaitUntil([&] { return !device_.IsRunning(a) || !device_.IsRunning(b); },
                                  kPatience))
        << "neither copy ended";
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const bool aEnded = !device_.IsRunning(a);
    const std::uint32_t survivor = aEnded ? b : a;
    const std::uint32_t newcomer = aEnded ? a : b;

    EXPECT_TRUE(device_.IsRunning(survivor));
    EXPECT_EQ(device_.ExitCode(newcomer), 0);
    WindowInfo window = WaitForWindow("HelloApp", true);
    EXPECT_EQ(window.pid, survivor);
    ExpectBroughtForward(newcomer, window);
    int mainWindows = 0;
    for (const WindowInfo& each : device_.Windows()) mainWindows += each.className == "HelloApp";
    EXPECT_EQ(mainWindows, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CopiesAtOnceTest, ::testing::Range<std::uint64_t>(1, 9));

}  // namespace
