// The device's browser: started by the shell from "\Windows\iexplore.exe", one copy at a
// time, its window in front filling the work area, its view moved by keys.
#include <gtest/gtest.h>

#include <string>

#include "sim/text/event_names.h"
#include "support/device_harness.h"
#include "support/device_test.h"
#include "support/pixels.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::RunOnDevice;

class BrowserTest : public quorvel_test::DeviceTest {
  protected:
    // Runs ShellExecuteEx on the device as a program would; gives its result, last error,
    // hInstApp and hProcess (closed again when `close`).
    struct Launch {
        BOOL ok = FALSE;
        DWORD error = 0;
        std::uintptr_t instApp = 0;
        HANDLE process = nullptr;
        BOOL closed = FALSE;
    };
    Launch LaunchOnDevice(LPCWSTR verb, LPCWSTR file, ULONG mask, bool close = true) {
        Launch launch;
        RunOnDevice(device_, [&] {
            SHELLEXECUTEINFO info = {};
            info.cbSize = sizeof(info);
            info.fMask = mask;
            info.lpVerb = verb;
            info.lpFile = file;
            info.nShow = SW_SHOW;
            info.hProcess = reinterpret_cast<HANDLE>(0x5EED);
            SetLastError(0xDEADBEEF);
            launch.ok = ShellExecuteEx(&info);
            launch.error = GetLastError();
            launch.instApp = reinterpret_cast<std::uintptr_t>(info.hInstApp);
            launch.process = info.hProcess;
            if (close && info.hProcess != nullptr) launch.closed = CloseHandle(info.hProcess);
            return 0;
        });
        return launch;
    }

    bool BrowserShown() {
        return device_.WaitUntil(
            [&] {
                auto front = device_.Foreground();
                return front && front->className == "IExplore" && device_.Browser().has_value();
            },
            kPatience);
    }
};

TEST_F(BrowserTest, OpenStartsTheBrowserInFrontFillingTheWorkArea) {
    Launch launch = LaunchOnDevice(u"open", u"\\Windows\\iexplore.exe", SEE_MASK_NOCLOSEPROCESS);
    EXPECT_TRUE(launch.ok);
    EXPECT_GT(launch.instApp, 32u);
    EXPECT_NE(nullptr, launch.process);
    EXPECT_TRUE(launch.closed);
    ASSERT_TRUE(BrowserShown());
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    std::optional<sim::WindowInfo> window = device_.FindWindow("IExplore");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->visible);
    EXPECT_EQ("Internet Explorer", window->title);
    EXPECT_EQ(0, window->x);
    EXPECT_EQ(27, window->y);
    EXPECT_EQ(240, window->width);
    EXPECT_EQ(266, window->height);
    std::vector<sim::DeviceEvent> starts = device_.Events(sim::events::kProcessStart);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ("\\Windows\\iexplore.exe", starts.back().Text("image"));
    EXPECT_EQ(window->pid, device_.Browser()->pid);
}

TEST_F(BrowserTest, ASecondLaunchBringsTheRunningBrowserForward) {
    ASSERT_TRUE(LaunchOnDevice(u"open", u"\\Windows\\iexplore.exe", 0).ok);
    ASSERT_TRUE(BrowserShown());
    std::uint32_t browserPid = device_.Browser()->pid;

    // Another window in front, then the browser launched again.
    std::uint32_t other = quorvel_test::StartTestWindowProcess(device_);
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.Foreground() && device_.Foreground()->pid == other; }, kPatience));
    Launch again = LaunchOnDevice(nullptr, u"\\WINDOWS\\IExplore.exe", SEE_MASK_NOCLOSEPROCESS);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.closed);
    ASSERT_TRUE(BrowserShown());
    EXPECT_EQ(browserPid, device_.Browser()->pid);
    int browsers = 0;
    for (const sim::DeviceEvent& start : device_.Events(sim::events::kProcessStart)) {
        if (start.Text("image") == "\\Windows\\iexplore.exe") ++browsers;
    }
    EXPECT_EQ(1, browsers);
}

TEST_F(BrowserTest, WhatTheShellCannotOpenFailsWithThePlatformsError) {
    struct Case {
        LPCWSTR verb;
        LPCWSTR file;
        DWORD error;
        std::uintptr_t instApp;
    };
    const Case cases[] = {
        {u"open", u"\\Windows\\nothing.exe", ERROR_FILE_NOT_FOUND, 2},
        {u"open", nullptr, ERROR_FILE_NOT_FOUND, 2},
        {u"print", u"\\Windows\\iexplore.exe", ERROR_NO_ASSOCIATION, 31},
    };
    for (const Case& c : cases) {
        Launch launch = LaunchOnDevice(c.verb, c.file, SEE_MASK_NOCLOSEPROCESS, false);
        EXPECT_FALSE(launch.ok);
        EXPECT_EQ(c.error, launch.error);
        EXPECT_EQ(c.instApp, launch.instApp);
        EXPECT_EQ(nullptr, launch.process);
    }
    EXPECT_FALSE(device_.FindWindow("IExplore"));
    for (const sim::DeviceEvent& start : device_.Events(sim::events::kProcessStart)) {
        EXPECT_NE("\\Windows\\iexplore.exe", start.Text("image"));
    }
}

TEST_F(BrowserTest, KeysMoveThePageAndEnterFollowsTheFocusedLink) {
    ASSERT_TRUE(LaunchOnDevice(u"open", u"\\Windows\\iexplore.exe", 0).ok);
    ASSERT_TRUE(BrowserShown());
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const sim::browser::BrowserStatus start = *device_.Browser();
    EXPECT_EQ("Home", start.title);
    EXPECT_EQ(0, start.scrollY);

    device_.Tap(VK_DOWN);
    device_.Tap(VK_NEXT);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const sim::browser::BrowserStatus moved = *device_.Browser();
    EXPECT_GT(moved.scrollY, 0);
    device_.Tap(VK_PRIOR);
    device_.Tap(VK_UP);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(0, device_.Browser()->scrollY);

    ASSERT_GE(device_.Browser()->focusedLine, 0);
    device_.Tap(VK_RETURN);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ("News", device_.Browser()->title);

    // Every key message it received is in the transcript.
    std::vector<std::string> keys;
    for (const sim::DeviceEvent& key : device_.Events(sim::events::kKey)) {
        if (key.Text("class") == "IExplore")
            keys.push_back(key.Text("msg") + " " + std::to_string(key.Int("vk")));
    }
    EXPECT_EQ((std::vector<std::string>{"down 40", "up 40", "down 34", "up 34", "down 33", "up 33",
                                        "down 38", "up 38", "down 13", "up 13"}),
              keys);
}

TEST_F(BrowserTest, TheScreenShowsWhereTheViewIs) {
    ASSERT_TRUE(LaunchOnDevice(u"open", u"\\Windows\\iexplore.exe", 0).ok);
    ASSERT_TRUE(BrowserShown());
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    const sim::browser::BrowserStatus status = *device_.Browser();
    const int top = 27;  // the work area's top on qvga
    const int lineHeight = status.lineHeight;
    ASSERT_GT(lineHeight, 0);
    ASSERT_GE(status.focusedLine, 0);
    sim::Surface screen = device_.Screenshot();
    // The page's title lies in a grey band at the top, the focused link in a blue one.
    EXPECT_EQ(0xC0C0C0u, screen.Pixel(1, top + lineHeight / 2));
    EXPECT_EQ(0x0033CCu, screen.Pixel(1, top + status.focusedLine * lineHeight + lineHeight / 2));

    device_.Tap(VK_DOWN);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    screen = device_.Screenshot();
    EXPECT_EQ(0xFFFFFFu, screen.Pixel(1, top + lineHeight / 2));  // line 1 is at the top now
    EXPECT_EQ(0x0033CCu,
              screen.Pixel(1, top + (status.focusedLine - 1) * lineHeight + lineHeight / 2));
}

TEST_F(BrowserTest, ItEndsWithTheDevice) {
    ASSERT_TRUE(LaunchOnDevice(u"open", u"\\Windows\\iexplore.exe", 0).ok);
    ASSERT_TRUE(BrowserShown());
    std::uint32_t pid = device_.Browser()->pid;
    device_.Shutdown();
    EXPECT_FALSE(device_.IsRunning(pid));
    std::vector<sim::DeviceEvent> exits =
        quorvel_test::EventsOf(device_, sim::events::kProcessExit, pid);
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("shutdown", exits[0].Text("ended-by"));
}

}  // namespace
