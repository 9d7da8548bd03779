// What only the device shows of its dialog boxes: the shell's full-screen and work-area
// sizing, the templates it refuses, and a dialog as the popup that observers see.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "support/device_harness.h"
#include "support/device_resources.h"

using namespace sim;

namespace quorvel_test {
namespace {

// A template of `style` with no controls, 100 x 60 dialog units; `items` controls claimed.
struct TestTemplate {
    // A dialog template must start on a DWORD boundary, and the three WORDs below are read as the
    // run of data straight after the header, so their order matters.
    alignas(4) DLGTEMPLATE header;
    // A zero WORD here means no menu, in windowClass the standard dialog class, and in title an
    // empty string.
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

TestTemplate MakeTemplate(DWORD style, WORD items = 0) {
    TestTemplate made = {};
    made.header.style = style;
    // Only the count is set; no item data follows the template. A nonzero count therefore suits
    // only a call that is refused before it reads the items.
    made.header.cdit = items;
    made.header.cx = 100;
    made.header.cy = 60;
    return made;
}

// What a test dialog does at WM_INITDIALOG and WM_PAINT; ends after its first paint.
std::function<void(HWND)> onInit;
std::function<void(HWND)> onPaint;

// A dialog procedure is a plain function pointer and cannot carry captures, so the tests' lambdas
// reach it through the two globals. They mostly capture a test's locals by reference, so a test
// that gets as far as a callback has to set its own first.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG && onInit) onInit(dialog);
    // Without onPaint nothing here ends the dialog, so onInit must do it, or the modal call would
    // not return.
    if (message == WM_PAINT && onPaint) {
        onPaint(dialog);
        EndDialog(dialog, 1);
    }
    return FALSE;
}

// Modal: returns once EndDialog has been called, with the value given there, so the template on
// the stack outlives the dialog.
INT_PTR RunDialog(DWORD style) {
    TestTemplate made = MakeTemplate(style);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &made.header, nullptr, TestDialogProc,
                                   0);
}

// The mask says which fields of the record count, the flags how to size; expected holds screen
// edges, not a width and height.
struct SizingCase {
    const char* profile;
    DWORD mask;
    DWORD flags;
    ScreenRect expected;
};

void PrintTo(const SizingCase& c, std::ostream* out) {
    *out << c.profile << " mask " << c.mask << " flags " << c.flags;
}

class ShInitDialogTest : public ::testing::TestWithParam<SizingCase> {
  protected:
    // GetParam() already works in a member initializer, because the parameter is set before the
    // fixture is constructed. The profile decides the screen size and bar heights that the
    // expected edges follow from.
    Driver driver{DriverOptions{GetParam().profile, {}, DeviceTestImage()}};
};

TEST_P(ShInitDialogTest, SizesTheDialogAsItsFlagsSay) {
    const SizingCase& c = GetParam();
    RECT placed = {};
    BOOL result = FALSE;
    RunInDevice(driver, [&] {
        onInit = [&](HWND dialog) {
            SHINITDLGINFO info = {c.mask, dialog, c.flags};
            result = SHInitDialog(&info);
            // Measured inside WM_INITDIALOG, since the window is gone by the time RunDialog
            // returns.
            GetWindowRect(dialog, &placed);
            EndDialog(dialog, 0);
        };
        RunDialog(WS_VISIBLE);
    });
    EXPECT_EQ(result, TRUE);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ((ScreenRect{placed.left, placed.top, placed.right, placed.bottom}), c.expected);
}

constexpr DWORD kFlags = SHIDIM_FLAGS;
// Full screen still starts below the status bar but covers the soft-key bar: on qvga it spans 27
// to 320, where the work area stops at 293. With both flags set full screen wins, as the 176x220
// case ending at 220 and not 200 shows.
constexpr DWORD kFull = SHIDIF_SIZEDLGFULLSCREEN;
constexpr DWORD kWork = SHIDIF_SIZEDLG;
INSTANTIATE_TEST_SUITE_P(
    Flags, ShInitDialogTest,
    ::testing::Values(SizingCase{"qvga", kFlags, kFull, {0, 27, 240, 320}},
                      SizingCase{"176x220", kFlags, kFull, {0, 20, 176, 220}},
                      SizingCase{"qvga", kFlags, kWork, {0, 27, 240, 293}},
                      SizingCase{"176x220", kFlags, kFull | kWork, {0, 20, 176, 220}},
                      SizingCase{"176x220", kFlags, kWork, {0, 20, 176, 200}}));

class DialogDeviceTest : public ::testing::Test {
  protected:
    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

TEST_F(DialogDeviceTest, ShInitDialogWithoutFlagsLeavesTheDialogAndRefusesBadRecords) {
    RECT before = {};
    RECT after = {};
    std::vector<DWORD> errors;
    RunInDevice(driver, [&] {
        onInit = [&](HWND dialog) {
            GetWindowRect(dialog, &before);
            // The flag asks for full screen, but a zero mask declares the flags field unused, so
            // the call succeeds and moves nothing.
            SHINITDLGINFO info = {0, dialog, SHIDIF_SIZEDLGFULLSCREEN};
            EXPECT_EQ(SHInitDialog(&info), TRUE);
            GetWindowRect(dialog, &after);
            // A marker value, set again before the second call, so that each error recorded was
            // set by the call just made and is not left over.
            SetLastError(0xDEAD);
            EXPECT_EQ(SHInitDialog(nullptr), FALSE);
            errors.push_back(GetLastError());
            SHINITDLGINFO bad = {SHIDIM_FLAGS, nullptr, SHIDIF_SIZEDLGFULLSCREEN};
            SetLastError(0xDEAD);
            EXPECT_EQ(SHInitDialog(&bad), FALSE);
            errors.push_back(GetLastError());
            EndDialog(dialog, 0);
        };
        RunDialog(WS_VISIBLE);
    });
    EXPECT_EQ((ScreenRect{after.left, after.top, after.right, after.bottom}),
              (ScreenRect{before.left, before.top, before.right, before.bottom}));
    EXPECT_EQ(errors, (std::vector<DWORD>{ERROR_INVALID_PARAMETER, ERROR_INVALID_WINDOW_HANDLE}));
}

TEST_F(DialogDeviceTest, TemplatesWithControlsAreNotImplemented) {
    INT_PTR result = 0;
    DWORD error = 0;
    RunInDevice(driver, [&] {
        // Claims one control. The call must fail with -1, which differs from the 0 that result
        // starts with, and must leave no popup behind.
        TestTemplate made = MakeTemplate(WS_VISIBLE, 1);
        SetLastError(0xDEAD);
        result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &made.header, nullptr,
                                         TestDialogProc, 0);
        error = GetLastError();
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_TRUE(driver.Popups().empty());
}

TEST_F(DialogDeviceTest, APopupIsReportedWithTheFirstLineAndPictureOfItsFirstPaint) {
    std::uintptr_t shown = 0;
    RunInDevice(driver, [&] {
        // Both bitmaps come from the same resource, so only the order of decoding tells them
        // apart. The first is never drawn: it takes index 0, so that the expected index 1 cannot
        // come from a default or from comparing pixels.
        HBITMAP first = SHLoadImageResource(GetModuleHandleW(nullptr), kGifImage);
        HBITMAP second = SHLoadImageResource(GetModuleHandleW(nullptr), kGifImage);
        // Does not end the dialog, unlike the other tests' onInit: it has to live until its first
        // paint, after which TestDialogProc closes it.
        onInit = [&](HWND dialog) { shown = reinterpret_cast<std::uintptr_t>(dialog); };
        onPaint = [&](HWND dialog) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(dialog, &paint);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, second);
            BitBlt(dc, 0, 0, 50, 50, memory, 0, 0, SRCCOPY);
            // Takes the bitmap out of the memory DC before that DC is deleted, so that
            // DeleteObject can free it later.
            SelectObject(memory, previous);
            DeleteDC(memory);
            RECT line = {0, 60, 100, 80};
            DrawTextW(dc, u"First line", -1, &line, DT_SINGLELINE);
            line = {0, 90, 100, 110};
            DrawTextW(dc, u"Second line", -1, &line, DT_SINGLELINE);
            EndPaint(dialog, &paint);
        };
        RunDialog(WS_VISIBLE);
        DeleteObject(first);
        DeleteObject(second);
    });
    const std::vector<PopupInfo> popups = driver.Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].hwnd, shown);
    EXPECT_EQ(popups[0].text, "First line");
    EXPECT_EQ(popups[0].picture, 1);  // the second picture the process decoded
    EXPECT_TRUE(popups[0].closed);
    // The reported duration must agree with the two timestamps, whatever time the dialog really
    // took.
    EXPECT_EQ(popups[0].ms, static_cast<std::int64_t>(popups[0].closedAt - popups[0].shownAt));
}

TEST_F(DialogDeviceTest, ADialogEndedBeforeItShowsIsNoPopup) {
    RunInDevice(driver, [&] {
        // Ends the dialog during WM_INITDIALOG, before it would be shown; the style has no
        // WS_VISIBLE either, so there is no moment at which an observer could see it.
        onInit = [](HWND dialog) { EndDialog(dialog, 0); };
        RunDialog(0);
    });
    EXPECT_TRUE(driver.Popups().empty());
}

}  // namespace
}  // namespace quorvel_test
