// How long the popup stays: it closes once 1500 device milliseconds have passed since its
// timer started, also across the tick counter's wrap, and neither keys nor commands close it
// earlier. Meanwhile the device stays responsive, and re-placing the placed popup changes
// nothing that anyone could see.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/popup_harness.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::StartWithPopups;
using quorvel_test::TimerStarts;

constexpr std::uint32_t kPopupMs = 1500;

std::vector<std::string> KindsOf(const std::vector<sim::DeviceEvent>& events, std::int64_t hwnd) {
    std::vector<std::string> kinds;
    for (const sim::DeviceEvent& event : events) {
        if (event.Int("hwnd") == hwnd && event.event != sim::events::kForeground)
            kinds.push_back(event.event);
    }
    return kinds;
}

struct ClockCase {
    const char* name;
    std::int64_t msBeforeWrap;  // how far the tick count is from its wrap; -1: no offset
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupClockTest : public quorvel_test::DeviceTest,
                       public ::testing::WithParamInterface<ClockCase> {};

TEST_P(PopupClockTest, ClosesOnceItsTimeHasPassedAndOnlyThenReturns) {
    if (GetParam().msBeforeWrap >= 0) {
        device_.SetTickOffset(
            static_cast<std::uint32_t>(0x100000000LL - device_.Now() - GetParam().msBeforeWrap));
    }
    std::atomic<std::uint32_t> returnedAt = 0;
    DWORD ticksBefore = 0;
    DWORD ticksAfter = 0;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        ticksBefore = GetTickCount();
        ShowPopup(TEXT("Quorvel is ENABLED!"), 255);
        ticksAfter = GetTickCount();
        returnedAt = device_.Now();
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    if (GetParam().msBeforeWrap >= 0) {
        ASSERT_LT(ticksAfter, ticksBefore) << "the tick count did not wrap during the popup";
    }
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(popups[0].closed);
    const std::vector<std::uint32_t> starts = TimerStarts(device_, pid);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_GE(popups[0].closedAt - starts[0], kPopupMs);
    EXPECT_GE(returnedAt.load(), popups[0].closedAt);
    EXPECT_EQ(
        KindsOf(device_.Events(), static_cast<std::int64_t>(popups[0].hwnd)),
        (std::vector<std::string>{"window-create", "window-place", "window-place", "window-show",
                                  "popup-show", "window-hide", "popup-close", "window-destroy"}))
        << "made from its template, sized to the screen, placed by the program, then shown";
}

INSTANTIATE_TEST_SUITE_P(Clocks, PopupClockTest,
                         ::testing::Values(ClockCase{"FromBoot", -1},
                                           ClockCase{"AcrossTheWrap", 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Nothing closes it early ---------------------------------------------------------------

using PopupInputTest = quorvel_test::DeviceTest;

// Posts commands and a close to the popup as soon as it exists.
DWORD WINAPI PostCommands(LPVOID) {
    HWND dialog = nullptr;
    while ((dialog = popupDialog) == nullptr) Sleep(1);
    PostMessageW(dialog, WM_COMMAND, 1, 0);  // IDOK
    PostMessageW(dialog, WM_COMMAND, 2, 0);  // IDCANCEL
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

TEST_F(PopupInputTest, KeysAndCommandsReachThePopupAndDoNotCloseIt) {
    const std::uint32_t pid = StartWithPopups(device_, [] {
        CloseHandle(CreateThread(nullptr, 0, PostCommands, nullptr, 0, nullptr));
        ShowPopup(TEXT("Quorvel is DISABLED!"), 255);
    });
    std::optional<sim::PopupInfo> popup = device_.WaitForPopup(0, kPatience);
    ASSERT_TRUE(popup);
    const std::vector<std::uint8_t> keys = {'5', VK_RETURN, VK_ESCAPE, VK_TSOFT1, VK_TSOFT2};
    for (std::uint8_t vk : keys) device_.Tap(vk);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    const auto hwnd = static_cast<std::int64_t>(popup->hwnd);
    std::vector<std::int64_t> pressed;
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kKey)) {
        if (event.Int("hwnd") == hwnd && event.Text("msg") == "down") {
            pressed.push_back(event.Int("vk"));
        }
    }
    // A dialog takes Enter and Escape as its IDOK and IDCANCEL: they come as commands, beside
    // the posted ones, and only their releases as keys.
    EXPECT_EQ(pressed, (std::vector<std::int64_t>{'5', VK_TSOFT1, VK_TSOFT2}));
    std::vector<std::int64_t> commands;
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kCommand)) {
        if (event.Int("hwnd") == hwnd) commands.push_back(event.Int("id"));
    }
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::int64_t>{1, 1, 2, 2}));
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_GE(popups[0].closedAt - TimerStarts(device_, pid)[0], kPopupMs);
}

// --- The device stays responsive --------------------------------------------------------------

using PopupResponsivenessTest = quorvel_test::DeviceTest;

LRESULT CALLBACK PaintOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

constexpr int kFloodTaps = 100;
constexpr int kRepaints = 50;

TEST_F(PopupResponsivenessTest, KeyFloodPaintsAndOtherThreadsGoOnWhileThePopupShows) {
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel activated!"), 255); });
    std::optional<sim::PopupInfo> popup = device_.WaitForPopup(0, kPatience);
    ASSERT_TRUE(popup);

    // Another process paints a window of its own (shown without taking the foreground) again
    // and again; the keypad floods the popup.
    std::atomic<int> repainted = 0;
    const std::uint32_t painter = device_.StartInProgram([&] {
        quorvel_test::RegisterTestClass(TEXT("Painter"), PaintOnce);
        HWND window = CreateWindowExW(0, TEXT("Painter"), TEXT("Painter"), 0, 0, 27, 100, 100,
                                      nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        for (int i = 0; i < kRepaints; ++i) {
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
            ++repainted;
        }
        return 0;
    });
    for (int i = 0; i < kFloodTaps; ++i) device_.Tap(static_cast<std::uint8_t>('0' + i % 10));

    const auto hwnd = static_cast<std::int64_t>(popup->hwnd);
    auto keysAtPopup = [&] {
        int count = 0;
        for (const sim::DeviceEvent& event : device_.Events(sim::events::kKey)) {
            count += event.Int("hwnd") == hwnd;
        }
        return count;
    };
    ASSERT_TRUE(device_.WaitUntil([&] { return keysAtPopup() == 2 * kFloodTaps; }, kPatience))
        << keysAtPopup() << " key messages reached the popup";
    ASSERT_TRUE(device_.WaitForExit(painter, kPatience));
    EXPECT_EQ(repainted.load(), kRepaints);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    // All of it while the popup showed: every key reached it, and it closed after the last.
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_GT(popups[0].closedAt, device_.Events(sim::events::kKey).back().t);
    const std::vector<sim::DeviceEvent> painterExit =
        quorvel_test::EventsOf(device_, sim::events::kProcessExit, painter);
    ASSERT_EQ(painterExit.size(), 1u);
    EXPECT_LT(painterExit[0].t, popups[0].closedAt);
    EXPECT_GE(popups[0].closedAt - TimerStarts(device_, pid)[0], kPopupMs);
}

TEST_F(PopupResponsivenessTest, ReplacingThePlacedPopupChangesNothing) {
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel activated!"), 255); });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    const std::vector<sim::PopupInfo> popups = device_.Popups();
    ASSERT_EQ(popups.size(), 1u);
    // Thousands of passes, and the popup was shown, brought forward and painted once. On the
    // free pace (the tsan preset's) the passes are the loaded host's: fewer, and how many varies.
    const std::size_t passes = sim::PaceFromEnvironment() == sim::Pace::Free ? 100 : 1000;
    EXPECT_GT(device_.CallCount(pid, "SetWindowPos"), passes);
    const auto hwnd = static_cast<std::int64_t>(popups[0].hwnd);
    int foregrounds = 0;
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kForeground)) {
        foregrounds += event.Int("hwnd") == hwnd;
    }
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(device_.CallCount(pid, "BeginPaint"), 1u);
}

}  // namespace
