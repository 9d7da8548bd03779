// What only the device shows of its window manager: the shell's Home screen at the back of
// the z-order, the foreground while no application window shows and brought forward by
// HOME, and the transcript's foreground events that name it. (The Win32 rules themselves are
// conformance cases: tests/conformance/window_manager_cases.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::Checkpoints;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using sim::WindowInfo;

using HomeScreenTest = quorvel_test::DeviceTest;

const std::string kHomeClass = "DesktopExplorerWindow";

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Must run inside a device program, since the window belongs to the calling thread and process.
// The class is registered on each call, so each new program can use this helper without any setup.
HWND CreateShownWindow(LPCWSTR title) {
    RegisterTestClass(u"App", PlainProc);
    HWND window =
        CreateWindowExW(0, u"App", title, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// Keeps the program and its windows alive: GetMessageW returns 0 only for WM_QUIT, and nothing in
// these tests posts one.
void ServeMessagesForever() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
}

std::vector<std::string> ForegroundClasses(const sim::Driver& device) {
    std::vector<std::string> classes;
    for (const sim::DeviceEvent& event : device.Events(sim::events::kForeground)) {
        classes.push_back(event.Text("class"));
    }
    return classes;
}

TEST_F(HomeScreenTest, IsTheForegroundAtBootFillingTheWorkAreaAtTheBack) {
    std::optional<WindowInfo> front = device_.Foreground();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->className, kHomeClass);
    EXPECT_TRUE(front->visible);
    const sim::ScreenRect work = device_.Profile().WorkArea();
    EXPECT_EQ(front->x, work.left);
    EXPECT_EQ(front->y, work.top);
    EXPECT_EQ(front->width, work.Width());
    EXPECT_EQ(front->height, work.Height());
    EXPECT_EQ(ForegroundClasses(device_), std::vector<std::string>{kHomeClass});

    // It is the desktop window, and new windows go in front of it.
    HWND desktop = nullptr;
    std::uint32_t pid = device_.StartInProgram([&] {
        // Written before the window is created, so once the driver sees that window below, the
        // handle is ready to be compared.
        desktop = GetDesktopWindow();
        RegisterTestClass(u"App", PlainProc);
        // Neither WS_VISIBLE nor ShowWindow is used: the window takes a place in the z-order while
        // the Home screen stays in the foreground.
        CreateWindowExW(0, u"App", u"Hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
        ServeMessagesForever();
        return 0;
    });
    ASSERT_TRUE(
        device_.WaitUntil([&] { return device_.FindWindow("App").has_value(); }, kPatience));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(desktop), front->hwnd);
    std::vector<WindowInfo> windows = device_.Windows();
    ASSERT_FALSE(windows.empty());
    // Windows() lists from front to back, so back() is the rearmost window.
    EXPECT_EQ(windows.back().className, kHomeClass);
    EXPECT_EQ(windows.front().className, "App");
    device_.Shutdown();
    EXPECT_TRUE(device_.WaitForExit(pid, kPatience));
}

TEST_F(HomeScreenTest, TakesTheForegroundWhenTheLastApplicationWindowGoes) {
    struct Case {
        const char* name;
        bool destroy;
    };
    const Case cases[] = {{"hidden", false}, {"destroyed", true}};
    // Both cases share one device and its transcript. The first goes from {Home} to {Home, App,
    // Home}; the second starts from those three entries and ends with five, which is why each pass
    // takes its own "before".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before = ForegroundClasses(device_);
        HWND foregroundAfter = nullptr;
        HWND desktop = nullptr;
        quorvel_test::RunOnDevice(device_, [&] {
            HWND window = CreateShownWindow(u"Last");
            if (c.destroy) {
                DestroyWindow(window);
            } else {
                ShowWindow(window, SW_HIDE);
            }
            // Asked while the program still runs, so the change comes from the hide or destroy
            // itself and not from the cleanup when the process exits.
            foregroundAfter = GetForegroundWindow();
            desktop = GetDesktopWindow();
            return 0;
        });
        EXPECT_EQ(foregroundAfter, desktop);
        std::vector<std::string> expected = before;
        expected.insert(expected.end(), {"App", kHomeClass});
        EXPECT_EQ(ForegroundClasses(device_), expected);
    }
}

TEST_F(HomeScreenTest, HomeKeyBringsItForwardInFrontOfTheApplication) {
    Checkpoints checkpoints;
    std::uint32_t pid = device_.StartInProgram([&] {
        HWND window = CreateShownWindow(u"App");
        checkpoints.Pass(1);
        // The application comes back when it asks for the foreground.
        SetForegroundWindow(window);
        ServeMessagesForever();
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    ASSERT_EQ(device_.Foreground()->className, "App");
    device_.Tap(VK_THOME);
    ASSERT_TRUE(device_.WaitUntil(
        [&] { return device_.Foreground() && device_.Foreground()->className == kHomeClass; },
        kPatience));
    std::vector<WindowInfo> windows = device_.Windows();
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[0].className, kHomeClass);
    EXPECT_EQ(windows[1].className, "App");
    EXPECT_TRUE(windows[1].visible);
    // The key itself went to the shell, not to the application, and the transcript says so.
    EXPECT_TRUE(quorvel_test::EventsOf(device_, sim::events::kKey, pid).empty());
    std::vector<std::string> homeKeys;
    for (const sim::DeviceEvent& key : device_.Events(sim::events::kKey)) {
        if (key.Int("vk") == VK_THOME)
            homeKeys.push_back(key.Text("class") + " " + key.Text("msg"));
    }
    EXPECT_EQ(homeKeys, (std::vector<std::string>{std::string(kHomeClass) + " down",
                                                  std::string(kHomeClass) + " up"}));

    checkpoints.Release(1);
    EXPECT_TRUE(device_.WaitUntil(
        [&] { return device_.Foreground() && device_.Foreground()->className == "App"; },
        kPatience));
    EXPECT_EQ(ForegroundClasses(device_),
              (std::vector<std::string>{kHomeClass, "App", kHomeClass, "App"}));
}

// Unlike HOME, which leaves the application directly behind the Home screen, minimizing puts the
// window behind it, at the very end of the list.
TEST_F(HomeScreenTest, MinimizedWindowGoesBehindIt) {
    HWND foregroundAfter = nullptr;
    HWND desktop = nullptr;
    Checkpoints checkpoints;
    device_.StartInProgram([&] {
        HWND window = CreateShownWindow(u"App");
        ShowWindow(window, SW_MINIMIZE);
        foregroundAfter = GetForegroundWindow();
        desktop = GetDesktopWindow();
        // Both handles are stored before this point, and holding the program here keeps its window
        // in existence while the driver inspects the z-order.
        checkpoints.Pass(1);
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    EXPECT_EQ(foregroundAfter, desktop);
    std::vector<WindowInfo> windows = device_.Windows();
    // Guards the index below: size() is unsigned, so with fewer than two windows size() - 2 would
    // wrap around. With exactly two, it gives index 0.
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[windows.size() - 2].className, kHomeClass);
    EXPECT_EQ(windows.back().className, "App");
    EXPECT_TRUE(windows.back().visible) << "minimized is not hidden";
    checkpoints.Release(1);
}

}  // namespace
