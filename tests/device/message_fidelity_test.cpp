// Where the device's message queues must do what the platform does: a digit's character
// comes between its press and its release, a thread waiting with a filter for messages it
// will never get is idle, and keys still queued for a window that is destroyed are reported
// as discarded. (Owned windows and the destroy order are conformance cases:
// tests/conformance/messages_cases.cpp.)
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::Checkpoints;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;

using MessageFidelityTest = quorvel_test::DeviceTest;

HWND CreateTestWindow(LPCWSTR className, LPCWSTR title, DWORD style = 0, HWND owner = nullptr) {
    return CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// --- The character of a key ------------------------------------------------------------

std::vector<UINT>* keyMessages = nullptr;  // on the one thread that owns the window

LRESULT CALLBACK KeyRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP) {
        keyMessages->push_back(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageFidelityTest, DigitCharacterComesBetweenPressAndRelease) {
    std::vector<UINT> messages;
    keyMessages = &messages;
    Checkpoints checkpoints;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Keys", KeyRecordingProc);
        ShowWindow(CreateTestWindow(u"Keys", u"Keys"), SW_SHOW);
        checkpoints.Pass(1);
        // The release is queued too before the loop takes the press, as when the user taps
        // faster than the program pumps.
        MSG msg;
        while (!PeekMessageW(&msg, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) Sleep(1);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    device_.Tap('2');
    checkpoints.Release(1);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    // Key input is taken after the posted messages, among them the character TranslateMessage
    // posted for the press.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    keyMessages = nullptr;
}

// --- Idle with a filtered wait ---------------------------------------------------------

TEST_F(MessageFidelityTest, ThreadWaitingWithAFilterForMessagesItWillNeverGetIsIdle) {
    std::atomic<int> waiting = 0;
    device_.StartInProgram([&] {
        RegisterTestClass(u"Filter", PlainProc);
        // A second thread waits only for WM_USER + 1 while its visible window needs a paint.
        CreateThread(
            nullptr, 0,
            [](LPVOID parameter) -> DWORD {
                ShowWindow(CreateTestWindow(u"Filter", u"Painted"), SW_SHOWNA);
                ++*static_cast<std::atomic<int>*>(parameter);
                MSG msg;
                GetMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1);
                return 0;
            },
            &waiting, 0, nullptr);
        // This thread waits only for its window's messages; a thread message is queued.
        HWND window = CreateTestWindow(u"Filter", u"Filtered");
        PostMessageW(nullptr, WM_USER + 2, 0, 0);
        ++waiting;
        MSG msg;
        GetMessageW(&msg, window, 0, 0);
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return waiting == 2; }, kPatience));
    // Both threads now wait, as they would on the platform, for ever.
    EXPECT_TRUE(device_.WaitIdle(sim::Milliseconds(2000)));
}

// --- Keys left unread -----------------------------------------------------------------

// As when a popup closes on its timer just after a key went to it: no window procedure ever
// gets the key, and the transcript accounts for it.
TEST_F(MessageFidelityTest, KeysQueuedForAWindowThatIsDestroyedAreReportedAsDiscarded) {
    Checkpoints checkpoints;
    std::atomic<std::uintptr_t> handle = 0;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Unread", KeyRecordingProc);
        HWND window = CreateTestWindow(u"Unread", u"Unread");
        ShowWindow(window, SW_SHOW);
        handle = reinterpret_cast<std::uintptr_t>(window);
        checkpoints.Pass(1);
        MSG msg;
        while (!PeekMessageW(&msg, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) Sleep(1);
        DestroyWindow(window);
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    device_.Tap('7');
    checkpoints.Release(1);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    std::vector<std::string> discarded;
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kKeyDiscarded)) {
        EXPECT_EQ(static_cast<std::int64_t>(handle.load()), event.Int("hwnd"));
        EXPECT_EQ("Unread", event.Text("class"));
        discarded.push_back(event.Text("msg") + " " + std::to_string(event.Int("vk")));
    }
    EXPECT_EQ((std::vector<std::string>{"down 55", "up 55"}), discarded);
    EXPECT_TRUE(device_.Events(sim::events::kKey).empty());
}

}  // namespace
