// Where the popup goes and what it paints: its rectangle by the work area's bottom edge, the
// picture and the two lines by the width, topmost and in front for its whole time even when
// another window comes forward, and the screen as a person sees it on both phones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/screen/screen_composer.h"
#include "sim/text/event_names.h"
#include "support/pixels.h"
#include "support/popup_harness.h"
#include "support/res_image.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::PopupWindow;
using quorvel_test::StartWithPopups;

struct PlacementCase {
    const char* name;
    const char* profile;
    std::optional<sim::ScreenRect> workArea;  // instead of the profile's
    sim::ScreenRect expected;                 // left, top, right, bottom
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupPlacementTest : public quorvel_test::DeviceTest,
                           public ::testing::WithParamInterface<PlacementCase> {
  protected:
    PopupPlacementTest() : DeviceTest(GetParam().profile) {}
};

TEST_P(PopupPlacementTest, CoversTheScreenBelowTheStatusBarTopmostAndInFront) {
    const PlacementCase& c = GetParam();
    if (c.workArea) device_.SetWorkArea(*c.workArea);
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel activated!"), 255); });
    ASSERT_TRUE(device_.WaitForPopup(0, kPatience));
    std::optional<sim::WindowInfo> popup = PopupWindow(device_);
    ASSERT_TRUE(popup);
    EXPECT_EQ(
        (sim::ScreenRect{popup->x, popup->y, popup->x + popup->width, popup->y + popup->height}),
        c.expected);
    // The transcript's place of the popup, from its creation on, is the place it has.
    std::optional<sim::ScreenRect> reported;
    for (const sim::DeviceEvent& event : device_.Events()) {
        if (event.Int("hwnd") != static_cast<std::int64_t>(popup->hwnd)) continue;
        if (event.event != sim::events::kWindowCreate && event.event != sim::events::kWindowPlace)
            continue;
        const auto x = static_cast<int>(event.Int("x")), y = static_cast<int>(event.Int("y"));
        reported = sim::ScreenRect{x, y, x + static_cast<int>(event.Int("width")),
                                   y + static_cast<int>(event.Int("height"))};
    }
    EXPECT_EQ(reported, c.expected);
    EXPECT_TRUE(popup->visible);
    EXPECT_TRUE(popup->topmost);
    EXPECT_EQ(popup->title, "Quorvel");
    EXPECT_EQ(device_.Windows().front().hwnd, popup->hwnd);
    ASSERT_TRUE(device_.Foreground());
    EXPECT_EQ(device_.Foreground()->hwnd, popup->hwnd);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, PopupPlacementTest,
    ::testing::Values(
        // A work-area bottom of 293 is taken as the full 320.
        PlacementCase{"Qvga", "qvga", std::nullopt, {0, 27, 240, 347}},
        PlacementCase{"Phone176x220", "176x220", std::nullopt, {0, 20, 176, 220}},
        PlacementCase{"OtherBottom", "qvga", sim::ScreenRect{0, 27, 240, 180}, {0, 20, 240, 200}},
        PlacementCase{"Bottom320", "qvga", sim::ScreenRect{0, 27, 240, 320}, {0, 27, 240, 347}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Paint ---------------------------------------------------------------------------------

// The picture's place goes by the width alone: x 32, y 20 for exactly 240 (the square phone
// too), x 0, y 1 for every other width, on either side of 240 and on the landscape phone.
struct PaintCase {
    const char* name;
    const char* profile;
    std::optional<sim::ScreenRect> workArea;  // instead of the profile's
    bool wide;
};

void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupPaintTest : public quorvel_test::DeviceTest,
                       public ::testing::WithParamInterface<PaintCase> {
  protected:
    PopupPaintTest() : DeviceTest(GetParam().profile) {}
};

TEST_P(PopupPaintTest, PictureAndTwoLinesWhereTheWidthPutsThem) {
    if (GetParam().workArea) device_.SetWorkArea(*GetParam().workArea);
    const std::uint32_t pid =
        StartWithPopups(device_, [] { ShowPopup(TEXT("Quorvel is ENABLED!"), 255); });
    std::optional<sim::PopupInfo> shown = device_.WaitForPopup(0, kPatience);
    ASSERT_TRUE(shown);
    std::optional<sim::WindowInfo> popup = PopupWindow(device_);
    ASSERT_TRUE(popup);
    const sim::Surface surface = *device_.WindowSurface(shown->hwnd);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    const int x = GetParam().wide ? 32 : 0;
    const int y = GetParam().wide ? 20 : 1;
    const sim::Surface picture = quorvel_test::DecodedProgramPicture(113);
    EXPECT_EQ(quorvel_test::Crop(surface, {x, y, x + picture.Width(), y + picture.Height()}),
              picture);
    EXPECT_TRUE(quorvel_test::AllOf(surface, {0, 0, popup->width, y}, sim::kWhite));
    EXPECT_TRUE(quorvel_test::AllOf(surface, {0, 0, x, 120}, sim::kWhite));

    // Both lines across the client area, their tops at 120 and 170, 15 pixels past its bottom.
    std::vector<std::string> lines;
    for (const sim::TraceEntry& entry : device_.Trace(pid, "DrawTextW")) {
        lines.push_back(entry.detail.substr(entry.detail.find(", ") + 2));
    }
    ASSERT_GE(lines.size(), 2u);
    const std::string right = std::to_string(popup->width);
    const std::string bottom = std::to_string(popup->height + 15);
    EXPECT_EQ(lines[0], "\"Quorvel is ENABLED!\", -1, {0,120," + right + "," + bottom + "}, 0x21");
    EXPECT_EQ(lines[1], "\"www.quorvel.example\", -1, {0,170," + right + "," + bottom + "}, 0x21");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PopupPaintTest,
    ::testing::Values(PaintCase{"Qvga", "qvga", std::nullopt, true},
                      PaintCase{"Phone176x220", "176x220", std::nullopt, false},
                      PaintCase{"Square240x240", "240x240", std::nullopt, true},
                      PaintCase{"Landscape320x240", "320x240", std::nullopt, false},
                      PaintCase{"Width239", "qvga", sim::ScreenRect{0, 27, 239, 293}, false},
                      PaintCase{"Width241", "qvga", sim::ScreenRect{0, 27, 241, 293}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- In front --------------------------------------------------------------------------------

// The placing calls, one of which may be refused: SetWindowPos, which activates the popup and
// so brings it into the foreground, and SetForegroundWindow, which does it outright. Either
// alone keeps the popup in front.
struct InFrontCase {
    const char* name;
    const char* refused;  // null: neither
};

void PrintTo(const InFrontCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupInFrontTest : public quorvel_test::DeviceTest,
                         public ::testing::WithParamInterface<InFrontCase> {};

// A window of another thread that comes forward while the popup shows.
struct Intruder {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> done{false};
};

DWORD WINAPI RunIntruder(LPVOID parameter) {
    auto* intruder = static_cast<Intruder*>(parameter);
    // Once the popup is in front.
    while (popupDialog == nullptr || GetForegroundWindow() != popupDialog) Sleep(1);
    quorvel_test::RegisterTestClass(TEXT("Intruder"), DefWindowProcW);
    HWND window = CreateWindowExW(0, TEXT("Intruder"), TEXT("Intruder"), WS_VISIBLE, 0, 27, 240,
                                  266, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    intruder->window = window;
    while (!intruder->done) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(1);
    }
    return 0;
}

TEST_P(PopupInFrontTest, TakesTheForegroundBackFromAWindowBroughtForward) {
    Intruder intruder;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        HANDLE thread = CreateThread(nullptr, 0, RunIntruder, &intruder, 0, nullptr);
        ShowPopup(TEXT("Quorvel is DISABLED!"), 255);
        intruder.done = true;
        CloseHandle(thread);
    });
    if (GetParam().refused != nullptr) device_.InjectFault({GetParam().refused, pid, 0, -1, 0});
    std::optional<sim::PopupInfo> popup = device_.WaitForPopup(0, kPatience);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    // The foreground went to the intruder and came back to the popup before the popup ended.
    const auto hwnd = static_cast<std::int64_t>(popup->hwnd);
    const auto other =
        static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(intruder.window.load()));
    ASSERT_NE(other, 0);
    // From the popup's creation to its hiding, and the first change after that.
    std::vector<std::int64_t> foregrounds;
    std::optional<std::int64_t> afterHiding;
    bool created = false;
    bool hidden = false;
    for (const sim::DeviceEvent& event : device_.Events()) {
        if (event.Int("hwnd") == hwnd && event.event == sim::events::kWindowCreate) created = true;
        if (event.Int("hwnd") == hwnd && event.event == sim::events::kWindowHide) hidden = true;
        if (!created || event.event != sim::events::kForeground) continue;
        if (!hidden) {
            foregrounds.push_back(event.Int("hwnd"));
        } else if (!afterHiding) {
            afterHiding = event.Int("hwnd");
        }
    }
    ASSERT_GE(foregrounds.size(), 3u);
    EXPECT_EQ(foregrounds[0], hwnd);
    EXPECT_EQ(foregrounds[foregrounds.size() - 2], other);
    EXPECT_EQ(foregrounds.back(), hwnd);
    // Once the popup is hidden the foreground passes to the window behind it.
    EXPECT_EQ(afterHiding, other);
}

INSTANTIATE_TEST_SUITE_P(PlacingCalls, PopupInFrontTest,
                         ::testing::Values(InFrontCase{"Both", nullptr},
                                           InFrontCase{"PositionRefused", "SetWindowPos"},
                                           InFrontCase{"ForegroundRefused", "SetForegroundWindow"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- On screen -------------------------------------------------------------------------------

class PopupScreenshotTest : public quorvel_test::DeviceTest,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    PopupScreenshotTest() : DeviceTest(GetParam()) {}
};

int InkIn(const sim::Surface& surface, const sim::ClipRect& rect, sim::Rgb background) {
    int ink = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) ink += surface.Pixel(x, y) != background;
    }
    return ink;
}

TEST_P(PopupScreenshotTest, ShowsThePopupOverTheInfoScreen) {
    // The popup comes once the program's main window is up, over it. Its pictures are loaded
    // only then: both processes load theirs through the same temporary file.
    std::atomic<bool> settled = false;
    const std::uint32_t pid = device_.StartInProgram([&] {
        while (!settled) Sleep(1);
        quorvel_test::PrepareForPopups();
        ShowPopup(TEXT("Quorvel activated!"), 255);
        return 0;
    });
    ASSERT_NE(device_.StartProgram(), 0u);
    ASSERT_TRUE(device_.WaitUntil(
        [&] {
            std::optional<sim::WindowInfo> front = device_.Foreground();
            return front && front->className == "HelloApp";
        },
        kPatience));
    settled = true;
    ASSERT_TRUE(device_.WaitForPopup(0, kPatience));
    const sim::Surface shot = device_.Screenshot();
    std::optional<sim::WindowInfo> popup = PopupWindow(device_);
    ASSERT_TRUE(popup);
    if (const char* keep = std::getenv("QUORVEL_SHOT_DIR")) {
        device_.SaveScreenshot(std::filesystem::path(keep) /
                               ("popup-" + std::string(GetParam()) + ".png"));
    }
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    const sim::DeviceProfile& profile = device_.Profile();
    const int top = profile.statusBarHeight;
    const int bottom = profile.height - profile.softKeyBarHeight;
    // The popup's client area begins at its top (the status bar shows its caption): 27 on the
    // 240 x 320 phone, 20 on the others, 7 pixels under the 27-pixel bar of the square and
    // the landscape phones.
    const int client = popup->y;
    const bool wide = profile.width == 240;
    const int x = wide ? 32 : 0;
    const int y = client + (wide ? 20 : 1);
    // The popup's picture where the info screen's banner would be, nothing of the banner; on
    // the landscape phone its first rows are under the status bar.
    const sim::Surface picture = quorvel_test::DecodedProgramPicture(113);
    const int hidden = std::max(0, top - y);
    EXPECT_EQ(quorvel_test::Crop(shot, {x, y + hidden, x + picture.Width(), y + picture.Height()}),
              quorvel_test::Crop(picture, {0, hidden, picture.Width(), picture.Height()}));
    // The two lines in ink on white, whole above the soft-key bar, and white between the
    // picture and the first line.
    EXPECT_GT(InkIn(shot, {0, client + 120, profile.width, client + 140}, sim::kWhite), 100);
    EXPECT_GT(
        InkIn(shot, {0, client + 170, profile.width, std::min(bottom, client + 190)}, sim::kWhite),
        100);
    EXPECT_TRUE(quorvel_test::AllOf(shot, {0, client + 192, profile.width, bottom}, sim::kWhite))
        << "the address line runs into the soft-key bar";
    EXPECT_TRUE(quorvel_test::AllOf(shot, {0, y + picture.Height(), profile.width, client + 118},
                                    sim::kWhite));
    // The status bar names the popup. The popup is topmost and reaches below the work area:
    // it hides the soft-key bar as far as it reaches (the whole bar on the 240 x 320 and the
    // 176 x 220 phones); what shows of the bar is empty, as the popup has no menu bar.
    EXPECT_GT(InkIn(shot, {20, 0, profile.width / 2, top}, sim::kBarColour), 30);
    const int covered = std::min(profile.height, popup->y + popup->height);
    ASSERT_GT(covered, bottom);
    EXPECT_EQ(InkIn(shot, {0, bottom, profile.width, covered}, sim::kBarColour),
              profile.width * (covered - bottom));
    EXPECT_EQ(InkIn(shot, {0, covered, profile.width, profile.height}, sim::kBarColour), 0);
}

INSTANTIATE_TEST_SUITE_P(Phones, PopupScreenshotTest,
                         ::testing::Values("qvga", "176x220", "240x240", "320x240"));

}  // namespace
