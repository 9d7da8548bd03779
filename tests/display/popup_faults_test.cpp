// The popup where the program's plain steps would go wrong: text longer than its buffer,
// popups asked for while one shows (from another thread or from the popup's own), a timer
// thread or a dialog that cannot be made, and the timer thread's handle.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/popup_harness.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::StartWithPopups;
using quorvel_test::TimerStarts;

constexpr std::uint32_t kPopupMs = 1500;

using PopupFaultTest = quorvel_test::DeviceTest;

TEST_F(PopupFaultTest, TextPastTheBufferIsCut) {
    const std::u16string sixty = u"123456789-123456789-123456789-123456789-123456789-123456789-";
    std::u16string kept;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        ShowPopup(sixty.c_str(), 255);
        kept = popupText;
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(kept, sixty.substr(0, 49));
    std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, quorvel_test::Ascii(sixty.substr(0, 49)));
}

// The second popup is asked for from another thread while the first one shows.
struct Overlap {
    std::atomic<bool> done{false};
};

DWORD WINAPI SecondPopup(LPVOID parameter) {
    while (popupDialog == nullptr) Sleep(1);
    ShowPopup(TEXT("Quorvel is ENABLED!"), 255);
    static_cast<Overlap*>(parameter)->done = true;
    return 0;
}

TEST_F(PopupFaultTest, APopupAskedForWhileOneShowsWaitsAndShowsItsOwnTextAndPicture) {
    Overlap overlap;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        CloseHandle(CreateThread(nullptr, 0, SecondPopup, &overlap, 0, nullptr));
        ShowPopup(TEXT("Quorvel activated!"), 255);
        while (!overlap.done) Sleep(1);
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].text, "Quorvel activated!");
    EXPECT_EQ(popups[0].picture, 1);
    EXPECT_EQ(popups[1].text, "Quorvel is ENABLED!");
    EXPECT_EQ(popups[1].picture, 2);
    EXPECT_GE(popups[1].shownAt, popups[0].closedAt);
    // Each for its full time, counted by its own timer (the first thread is the one that asks
    // for the second popup).
    const std::vector<std::uint32_t> starts = TimerStarts(device_, pid);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(popups[0].closedAt - starts[1], kPopupMs);
    EXPECT_GE(popups[1].closedAt - starts[2], kPopupMs);
}

// A window of the popup's own thread that asks for a popup when told to.
constexpr UINT kAskForPopup = WM_USER + 1;

LRESULT CALLBACK AskingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAskForPopup) {
        ShowPopup(TEXT("Nested"), 255);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI AskDuringPopup(LPVOID parameter) {
    while (popupDialog == nullptr) Sleep(1);
    PostMessageW(static_cast<HWND>(parameter), kAskForPopup, 0, 0);
    return 0;
}

TEST_F(PopupFaultTest, APopupAskedForOnThePopupsOwnThreadIsNotShown) {
    const std::uint32_t pid = StartWithPopups(device_, [] {
        quorvel_test::RegisterTestClass(TEXT("Asking"), AskingWindow);
        HWND window = CreateWindowExW(0, TEXT("Asking"), TEXT("Asking"), 0, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
        CloseHandle(CreateThread(nullptr, 0, AskDuringPopup, window, 0, nullptr));
        ShowPopup(TEXT("Quorvel activated!"), 255);
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, "Quorvel activated!");
    EXPECT_EQ(device_.Trace(pid, "DialogBoxIndirectParamW").size(), 1u);
}

TEST_F(PopupFaultTest, WithoutItsTimerThreadNoPopupShowsAndTheNextOneDoes) {
    device_.InjectFault(sim::FaultSpec{"CreateThread", 0, 0, 1, 0});
    LONG pictureAfterFirst = 0;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        ShowPopup(TEXT("Quorvel activated!"), 255);
        pictureAfterFirst = popupPicture;
        ShowPopup(TEXT("Quorvel is ENABLED!"), 255);
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(device_.Trace(pid, "DialogBoxIndirectParamW").size(), 1u);
    // The rotation advanced for the popup that did not show, as when its dialog fails.
    EXPECT_EQ(pictureAfterFirst, 2);
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, "Quorvel is ENABLED!");
    EXPECT_EQ(popups[0].picture, 2);
}

TEST_F(PopupFaultTest, ATimerWhoseDialogFailedDoesNotEndTheNextPopup) {
    device_.InjectFault(sim::FaultSpec{"DialogBoxIndirectParamW", 0, 0, 1, 0});
    const std::uint32_t pid = StartWithPopups(device_, [] {
        ShowPopup(TEXT("Quorvel activated!"), 255);
        // Well inside the first timer's time, which has no dialog to end.
        Sleep(300);
        ShowPopup(TEXT("Quorvel is ENABLED!"), 255);
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].picture, 2);
    const std::vector<std::uint32_t> starts = TimerStarts(device_, pid);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_GE(popups[0].closedAt - starts[1], kPopupMs);
    // The first timer ended no dialog: it had none of its own.
    EXPECT_EQ(device_.CallCount(pid, "EndDialog"), 1u);
}

// An end that keeps failing is tried three times, 10 ms apart, then given up: the timer
// thread does not spin on it for good, and the dialog destroys itself on its own thread, so
// that ShowPopup still returns.
TEST_F(PopupFaultTest, AnEndThatKeepsFailingIsTriedThreeTimesThenTheDialogDestroysItself) {
    device_.InjectFault(sim::FaultSpec{"EndDialog", 0, 0, -1, 0});
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel activated!"), 255); });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience)) << "ShowPopup never returned";
    const std::vector<sim::TraceEntry> ends = device_.Trace(pid, "EndDialog");
    ASSERT_EQ(ends.size(), 3u);
    for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_GE(ends[i].t - ends[i - 1].t, 10u);
    EXPECT_FALSE(quorvel_test::PopupWindow(device_).has_value());
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].closed);
    // Its timer counts 1500 ms from its own start, which the dialog may follow by up to 100 ms
    // (under the free pace a loaded host showed it 3 ms after).
    EXPECT_GE(popups[0].ms, 1500 - 100);
}

TEST_F(PopupFaultTest, TheTimerThreadsHandleIsClosed) {
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel activated!"), 255); });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    const std::vector<sim::TraceEntry> priorities = device_.Trace(pid, "SetThreadPriority");
    ASSERT_EQ(priorities.size(), 1u);
    const std::string handle = priorities[0].detail.substr(0, priorities[0].detail.find(','));
    EXPECT_EQ(priorities[0].detail, handle + ", 3");
    const std::vector<std::string> closed =
        quorvel_test::Details(device_.Trace(pid, "CloseHandle"));
    EXPECT_EQ(closed, std::vector<std::string>{handle});
}

}  // namespace
