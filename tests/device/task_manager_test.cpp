// The shell's task manager: End sends WM_CLOSE to the application window of a class and ends a
// program that has not gone 8 s later; low memory sends WM_HIBERNATE to the shown programs
// behind the one in front, then End for each of them, the least recently used first.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;

constexpr UINT kHibernate = 0x03FF;  // WM_HIBERNATE
// A wait that takes in a program's 8 s to close, also on the free pace's host clock.
constexpr sim::Milliseconds kCloseWait{30000};
constexpr int kOwnExitCode = 7;

// WM_CLOSE and WM_HIBERNATE as the test programs' windows received them, in order.
std::mutex received;
std::vector<std::pair<std::uintptr_t, UINT>> receivedMessages;

void Note(HWND window, UINT message) {
    if (message != WM_CLOSE && message != kHibernate) return;
    std::lock_guard lock(received);
    receivedMessages.emplace_back(reinterpret_cast<std::uintptr_t>(window), message);
}

// Closes as most programs do: DefWindowProcW destroys the window, and its end ends the run.
LRESULT CALLBACK ClosingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Note(window, message);
    if (message == WM_DESTROY) PostQuitMessage(kOwnExitCode);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes WM_CLOSE and goes on.
LRESULT CALLBACK StubbornProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Note(window, message);
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

struct TestApp {
    const char16_t* windowClass;
    WNDPROC proc;
    bool shown = true;
    // Made after the main window, unowned and in front of it, and taking WM_CLOSE as a
    // dialog does.
    const char16_t* popupClass = nullptr;
};

HWND MakeWindow(const char16_t* windowClass, WNDPROC proc, bool shown) {
    quorvel_test::RegisterTestClass(windowClass, proc);
    HWND window = CreateWindowExW(0, windowClass, u"", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (shown) ShowWindow(window, SW_SHOW);
    return window;
}

class TaskManagerTest : public quorvel_test::DeviceTest {
  protected:
    // Starts a program with one top-level window, which comes to the front when shown.
    std::uint32_t Start(const TestApp& app) {
        const std::uint32_t pid = device_.StartInProgram([app] {
            MakeWindow(app.windowClass, app.proc, app.shown);
            if (app.popupClass != nullptr) MakeWindow(app.popupClass, StubbornProc, true);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
            return static_cast<int>(msg.wParam);
        });
        EXPECT_TRUE(device_.WaitIdle(kPatience));
        return pid;
    }

    std::uintptr_t WindowOf(const std::string& windowClass) const {
        std::optional<sim::WindowInfo> window = device_.FindWindow(windowClass);
        return window ? window->hwnd : 0;
    }

    // The shell's events, as "close A", "close-outcome A closed", "hibernate A".
    std::vector<std::string> ShellEvents() const {
        std::vector<std::string> events;
        for (const sim::DeviceEvent& event : device_.Events()) {
            if (event.event == sim::events::kClose || event.event == sim::events::kHibernate) {
                events.push_back(event.event + " " + event.Text("class"));
            } else if (event.event == sim::events::kCloseOutcome) {
                events.push_back(event.event + " " + event.Text("class") + " " +
                                 event.Text("outcome"));
            }
        }
        return events;
    }

    // From the close of `windowClass` to its outcome, in device time.
    std::int64_t CloseMs(const std::string& windowClass) const {
        std::int64_t sent = -1;
        for (const sim::DeviceEvent& event : device_.Events()) {
            if (event.Text("class") != windowClass) continue;
            if (event.event == sim::events::kClose) sent = event.t;
            if (event.event == sim::events::kCloseOutcome) return event.t - sent;
        }
        return -1;
    }
};

struct EndCase {
    const char* name;
    const char16_t* startedClass;  // nullptr: none is started
    WNDPROC proc;
    std::string closedClass;
    std::vector<std::string> events;
    int exitCode;
    std::string endedBy;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class EndTest : public TaskManagerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, SendsWmCloseAndEndsWhatHasNotGoneIn8Seconds) {
    const EndCase& c = GetParam();
    std::uint32_t pid = 0;
    if (c.startedClass != nullptr) pid = Start({c.startedClass, c.proc});
    device_.CloseApplication(c.closedClass);
    // The close is under way until its outcome: an idle device has it.
    ASSERT_TRUE(device_.WaitIdle(kCloseWait));
    EXPECT_EQ(ShellEvents(), c.events);
    EXPECT_NE(device_.FindWindow("DesktopExplorerWindow"), std::nullopt) << "the shell runs on";
    if (pid == 0) return;
    EXPECT_FALSE(device_.IsRunning(pid));
    EXPECT_EQ(device_.ExitCode(pid), c.exitCode);
    std::vector<sim::DeviceEvent> exits =
        quorvel_test::EventsOf(device_, sim::events::kProcessExit, pid);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Text("ended-by"), c.endedBy);
    EXPECT_EQ(WindowOf(c.closedClass), 0u) << "its windows went with it";
    if (c.endedBy.empty()) {
        EXPECT_LT(CloseMs(c.closedClass), 100);
    } else {
        EXPECT_GE(CloseMs(c.closedClass), 8000);
        EXPECT_LT(CloseMs(c.closedClass), 8100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TaskManager, EndTest,
    ::testing::Values(EndCase{"AProgramThatCloses",
                              u"Closing",
                              ClosingProc,
                              "Closing",
                              {"close Closing", "close-outcome Closing closed"},
                              kOwnExitCode,
                              ""},
                      EndCase{"AProgramThatStaysIsEndedAfter8Seconds",
                              u"Stubborn",
                              StubbornProc,
                              "Stubborn",
                              {"close Stubborn", "close-outcome Stubborn ended"},
                              1,
                              "task-manager"},
                      EndCase{"NoWindowOfTheClass",
                              nullptr,
                              nullptr,
                              "Nothing",
                              {"close-outcome Nothing no-window"},
                              0,
                              ""},
                      // The shell's own windows are no program's the task manager lists.
                      EndCase{"TheHomeScreenIsNoProgram",
                              nullptr,
                              nullptr,
                              "DesktopExplorerWindow",
                              {"close-outcome DesktopExplorerWindow no-window"},
                              0,
                              ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskManagerTest, LowMemoryClosesEveryProgramBehindTheFrontLeastRecentlyUsedFirst) {
    const std::uint32_t oldest = Start({u"Oldest", ClosingProc});
    const std::uint32_t hidden = Start({u"Hidden", ClosingProc, false});
    const std::uint32_t stubborn = Start({u"Stubborn", StubbornProc});
    const std::uint32_t front = Start({u"Front", ClosingProc});
    ASSERT_TRUE(InFront("Front"));
    std::map<std::string, std::uintptr_t> windows;
    for (const char* name : {"Oldest", "Hidden", "Stubborn", "Front"})
        windows[name] = WindowOf(name);
    device_.LowMemory();
    ASSERT_TRUE(device_.WaitIdle(kCloseWait));
    // No WM_HIBERNATE to a window that is not shown; each close waits for its outcome before
    // the next, a program that stays for its 8 s.
    EXPECT_EQ(ShellEvents(), (std::vector<std::string>{
                                 "hibernate Oldest",
                                 "hibernate Stubborn",
                                 "close Oldest",
                                 "close-outcome Oldest closed",
                                 "close Hidden",
                                 "close-outcome Hidden closed",
                                 "close Stubborn",
                                 "close-outcome Stubborn ended",
                             }));
    EXPECT_GE(CloseMs("Stubborn"), 8000);
    EXPECT_LT(CloseMs("Stubborn"), 8100);
    for (std::uint32_t pid : {oldest, hidden, stubborn}) EXPECT_FALSE(device_.IsRunning(pid));
    EXPECT_TRUE(device_.IsRunning(front));
    // What each window received, in order: the one in front nothing.
    const std::uintptr_t oldestWindow = windows["Oldest"];
    const std::uintptr_t hiddenWindow = windows["Hidden"];
    const std::uintptr_t stubbornWindow = windows["Stubborn"];
    const std::uintptr_t frontWindow = windows["Front"];
    auto receivedBy = [](std::uintptr_t window) {
        std::lock_guard lock(received);
        std::vector<UINT> messages;
        for (const auto& [to, message] : receivedMessages) {
            if (to == window) messages.push_back(message);
        }
        return messages;
    };
    const UINT close = WM_CLOSE;
    EXPECT_EQ(receivedBy(oldestWindow), (std::vector<UINT>{kHibernate, close}));
    EXPECT_EQ(receivedBy(hiddenWindow), (std::vector<UINT>{close}));
    EXPECT_EQ(receivedBy(stubbornWindow), (std::vector<UINT>{kHibernate, close}));
    EXPECT_EQ(receivedBy(frontWindow), (std::vector<UINT>{}));
}

TEST_F(TaskManagerTest, LowMemoryWithTheHomeScreenInFrontClosesEveryProgram) {
    const std::uint32_t only = Start({u"Only", ClosingProc});
    device_.Tap(VK_THOME);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(InFront("DesktopExplorerWindow"));
    device_.LowMemory();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(ShellEvents(), (std::vector<std::string>{"hibernate Only", "close Only",
                                                       "close-outcome Only closed"}));
    EXPECT_FALSE(device_.IsRunning(only));
}

// A program is closed by its main window, not by a window of its own in front of it.
TEST_F(TaskManagerTest, LowMemoryClosesAProgramByItsMainWindowNotByItsPopup) {
    const std::uint32_t pid = Start({u"Main", ClosingProc, true, u"Popup"});
    device_.Tap(VK_THOME);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    device_.LowMemory();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(ShellEvents(), (std::vector<std::string>{"hibernate Main", "close Main",
                                                       "close-outcome Main closed"}));
    EXPECT_FALSE(device_.IsRunning(pid));
}

}  // namespace
