// The device's input: the soft keys reach the menu bar, which sends the buttons' commands.
// (The hook chain's Win32 behaviour is in the conformance cases, tests/conformance.)
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_hooks.h"
#include "support/device_test.h"

namespace {

using quorvel_test::KeysOf;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using sim::WindowInfo;

using InputTest = quorvel_test::DeviceTest;

// The style is 0, without WS_VISIBLE, so the window appears only through ShowWindow. It belongs to
// the calling thread, which must then pump its messages.
HWND CreateShownWindow(LPCWSTR className, LPCWSTR title) {
    HWND window =
        CreateWindowExW(0, className, title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// Returns only when GetMessageW takes WM_QUIT, and neither this test's program nor its window
// procedure posts one: the program stays in here until the device is shut down.
void RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// --- Soft keys and the menu bar --------------------------------------------------------

std::vector<WPARAM>* commands = nullptr;

// Keeps the whole wParam, so a comparison with a bare button id also proves that the high word,
// the notification code, is 0. Needs commands to point at a live vector.
LRESULT CALLBACK BarOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        commands->push_back(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(InputTest, SoftKeysReachTheMenuBarWhichSendsTheButtonsCommands) {
    std::vector<WPARAM> received;
    commands = &received;
    struct Refused {
        const char* what;
        BOOL result = -1;
        HWND bar = nullptr;
    };
    std::vector<Refused> refused;
    BOOL created = -1;
    HWND bar = nullptr;
    std::atomic<bool> ready = false;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"BarOwner", BarOwnerProc);
        HWND owner = CreateShownWindow(u"BarOwner", u"Owner");
        auto record = [&](auto change) {
            SHMENUBARINFO info = {};
            info.cbSize = sizeof(info);
            info.hwndParent = owner;
            info.nToolBarId = 105;
            info.hInstRes = GetModuleHandleW(nullptr);
            change(info);
            return info;
        };
        auto refuse = [&](const char* what, auto change) {
            SHMENUBARINFO info = record(change);
            BOOL result = SHCreateMenuBar(&info);
            refused.push_back({what, result, info.hwndMB});
        };
        refuse("a record of another size", [](SHMENUBARINFO& info) { info.cbSize = 0; });
        refuse("no such bar resource", [](SHMENUBARINFO& info) { info.nToolBarId = 999; });
        refuse("bitmaps", [](SHMENUBARINFO& info) { info.nBmpId = 1; });
        refuse("no window", [](SHMENUBARINFO& info) { info.hwndParent = nullptr; });
        SHMENUBARINFO info = record([](SHMENUBARINFO&) {});
        created = SHCreateMenuBar(&info);
        bar = info.hwndMB;
        ready = true;
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return ready.load(); }, kPatience));
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    for (const Refused& each : refused) {
        EXPECT_EQ(each.result, FALSE) << each.what;
        EXPECT_EQ(each.bar, nullptr) << each.what;
    }
    EXPECT_EQ(created, TRUE);
    ASSERT_NE(bar, nullptr);
    std::optional<WindowInfo> owner = device_.FindWindow("BarOwner");
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->menuBar, reinterpret_cast<std::uintptr_t>(bar));
    std::optional<WindowInfo> barInfo;
    for (const WindowInfo& window : device_.Windows()) {
        if (window.hwnd == owner->menuBar) barInfo = window;
    }
    ASSERT_TRUE(barInfo.has_value());
    EXPECT_EQ(barInfo->softKeys, (std::vector<std::string>{"Enable", "Exit"}));
    EXPECT_EQ(barInfo->owner, owner->hwnd);

    std::size_t ownerKeys = 0, barKeys = 0;
    device_.Press(VK_TSOFT1);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(device_.Events(sim::events::kCommand).empty()) << "a soft key acts when released";
    device_.Release(VK_TSOFT1);
    device_.Tap(VK_TSOFT2);
    device_.Tap('5');
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    EXPECT_EQ(received, (std::vector<WPARAM>{40001, 40004}));
    std::vector<sim::DeviceEvent> sent = device_.Events(sim::events::kCommand);
    ASSERT_EQ(sent.size(), 2u);
    for (const sim::DeviceEvent& command : sent) {
        EXPECT_EQ(command.Int("hwnd"), static_cast<std::int64_t>(owner->hwnd));
    }
    EXPECT_EQ(sent[0].Int("id"), 40001);
    EXPECT_EQ(sent[1].Int("id"), 40004);
    EXPECT_EQ(KeysOf(device_, barInfo->hwnd, &barKeys),
              (std::vector<std::string>{"down 112", "up 112", "down 113", "up 113"}));
    EXPECT_EQ(KeysOf(device_, owner->hwnd, &ownerKeys),
              (std::vector<std::string>{"down 53", "up 53"}));
    EXPECT_TRUE(device_.IsRunning(pid));
    device_.Shutdown();
    commands = nullptr;
}

}  // namespace
