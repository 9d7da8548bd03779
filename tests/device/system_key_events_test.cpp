// The transcript's key events for system key messages: a thread without a focus window gets
// its keys as WM_SYSKEYDOWN and WM_SYSKEYUP of its active window, and the events say so with
// "kind" "system"; ordinary key messages have no kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::Checkpoints;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;

using SystemKeyEventsTest = quorvel_test::DeviceTest;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void ServeMessagesUntil(const std::atomic<bool>& done) {
    MSG msg;
    while (!done) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return;
        DispatchMessageW(&msg);
    }
}

// The key events of the test's window class: "MSG VK KIND NAME".
std::vector<std::string> AppKeyEvents(const sim::Driver& device) {
    std::vector<std::string> keys;
    for (const sim::DeviceEvent& key : device.Events(sim::events::kKey)) {
        if (key.Text("class") != "App") continue;
        keys.push_back(key.Text("msg") + " " + std::to_string(key.Int("vk")) + " " +
                       key.Text("kind") + " " + key.Text("name"));
    }
    return keys;
}

TEST_F(SystemKeyEventsTest, KeysWithoutAFocusWindowAreSystemKeysAndTheTranscriptSaysSo) {
    Checkpoints checkpoints;
    std::atomic<bool> done = false;
    const std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"App", PlainProc);
        HWND window =
            CreateWindowExW(0, u"App", u"App", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        SetFocus(nullptr);
        checkpoints.Pass(1);
        ServeMessagesUntil(done);
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    checkpoints.Release(1);
    device_.Tap('7');
    ASSERT_TRUE(device_.WaitUntil([&] { return AppKeyEvents(device_).size() >= 2; }, kPatience));
    EXPECT_EQ(AppKeyEvents(device_),
              (std::vector<std::string>{"down 55 system 7", "up 55 system 7"}));
    done = true;
    device_.Tap(VK_LEFT);  // wakes the loop to end
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
}

}  // namespace
