// Whole runs (start, Enable, volume-up off and on, Exit) with one platform call made to fail
// once: each call of the program whose result it does not check, and the writes whose failure
// it goes on from. Whatever fails, the run must go on, end with 0 at Exit, leave no window or
// hook behind and hand the user's click sound back.
//
// The fault sweep (tests/sweep) makes every call of such a session fail in turn; these rows
// name the calls by hand, each with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/registry_bytes.h"

namespace {

using quorvel_test::EventsOf;
using quorvel_test::kPatience;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";
const std::u16string kUserSound = u"user.wav";

// Process ids of a run on a fresh device: the program, the browser it starts, then the copy
// that a second start makes to bring the hidden window back.
constexpr std::uint32_t kProgram = 2;
constexpr std::uint32_t kSecondCopy = 4;
// The single-instance mutex and the hook, while the program is enabled.
constexpr std::size_t kHandlesWhileEnabled = 2;

struct WholeRunFault {
    const char* name;
    sim::FaultSpec fault;  // fails once
    // Handles the program holds just before Exit: a close that failed keeps its handle.
    std::size_t handlesBeforeExit = kHandlesWhileEnabled;
};

void PrintTo(const WholeRunFault& row, std::ostream* out) {
    *out << row.name;
}

sim::FaultSpec Once(const char* function, std::uint32_t pid, int skip) {
    return sim::FaultSpec{function, pid, skip, 1, 0};
}

// The n-th call (from 0) of each function in a run without faults, counted in the program's
// trace, names the call site.
const WholeRunFault kFaults[] = {
    // Start-up: the window class's background brush, the work area, showing the window.
    {"BackgroundBrush", Once("GetStockObject", kProgram, 0)},
    {"WorkArea", Once("SystemParametersInfoW", kProgram, 0)},
    {"ShowAtStart", Once("ShowWindow", kProgram, 0)},
    // The first picture's JPEG resource written to a file and decoded.
    {"PictureResource", Once("FindResourceW", kProgram, 0)},
    {"PictureResourceLoad", Once("LoadResource", kProgram, 0)},
    {"PictureFileWrite", Once("fwrite", kProgram, 0)},
    {"PictureFileClose", Once("fclose", kProgram, 0)},
    {"PictureDecode", Once("SHLoadImageFile", kProgram, 0)},
    {"PictureFileDelete", Once("DeleteFileW", kProgram, 0)},
    // The info screen's first paint.
    {"PaintBegin", Once("BeginPaint", kProgram, 0)},
    {"PaintMemoryContext", Once("CreateCompatibleDC", kProgram, 0)},
    {"PaintSelectPicture", Once("SelectObject", kProgram, 0)},
    {"PaintSelectBack", Once("SelectObject", kProgram, 1)},
    {"PaintCopy", Once("BitBlt", kProgram, 0)},
    {"PaintMemoryContextDelete", Once("DeleteDC", kProgram, 0)},
    {"PaintText", Once("DrawTextW", kProgram, 0)},
    // Enable: the keys of the click sound's read and of its silence, closed.
    {"ClickReadKeyClose", Once("RegCloseKey", kProgram, 0), kHandlesWhileEnabled + 1},
    {"ClickWriteKeyClose", Once("RegCloseKey", kProgram, 1), kHandlesWhileEnabled + 1},
    // Enable's popup: its template, the dialog, its placing, its timer thread, its end.
    {"PopupTemplate", Once("FindResourceW", kProgram, 4)},
    {"PopupTemplateLoad", Once("LoadResource", kProgram, 4)},
    {"PopupDialog", Once("DialogBoxIndirectParamW", kProgram, 0)},
    {"PopupFullScreen", Once("SHInitDialog", kProgram, 0)},
    {"PopupPlace", Once("SetWindowPos", kProgram, 0)},
    {"PopupForeground", Once("SetForegroundWindow", kProgram, 0)},
    {"PopupFocus", Once("SetFocus", kProgram, 0)},
    {"PopupEnd", Once("EndDialog", kProgram, 0)},
    {"PopupTimerPriority", Once("SetThreadPriority", kProgram, 0)},
    {"PopupTimerClose", Once("CloseHandle", kProgram, 0), kHandlesWhileEnabled + 1},
    // Enable: hiding the window, starting the browser, letting go of its handle.
    {"Hide", Once("ShowWindow", kProgram, 1)},
    {"BrowserStart", Once("ShellExecuteEx", kProgram, 0)},
    {"BrowserHandleClose", Once("CloseHandle", kProgram, 1), kHandlesWhileEnabled + 1},
    // Volume-up: the toggle's thread.
    {"ToggleThreadPriority", Once("SetThreadPriority", kProgram, 1)},
    {"ToggleThreadClose", Once("CloseHandle", kProgram, 2), kHandlesWhileEnabled + 1},
    // The second start: the copy that brings the hidden window forward.
    {"SecondCopyMutexClose", Once("CloseHandle", kSecondCopy, 0)},
    {"SecondCopyForeground", Once("SetForegroundWindow", kSecondCopy, 0)},
    {"SecondCopyShow", Once("ShowWindow", kSecondCopy, 0)},
    // Exit: the click sound put back (checked, but Exit goes on without it), the hook taken
    // out, the window destroyed.
    {"ExitClickKey", Once("RegCreateKeyExW", kProgram, 3)},
    {"ExitClickWrite", Once("RegSetValueExW", kProgram, 3)},
    {"ExitUnhook", Once("UnhookWindowsHookEx", kProgram, 0)},
    {"ExitDestroy", Once("DestroyWindow", kProgram, 0)},
};

class WholeRunFaultTest : public quorvel_test::DeviceTest,
                          public ::testing::WithParamInterface<WholeRunFault> {
  protected:
    // A start, and another when the window did not come to the front, as a person would.
    void BringForward(std::uint32_t* firstPid) {
        const std::uint32_t pid = device_.StartProgram();
        ASSERT_NE(pid, 0u);
        if (firstPid != nullptr) *firstPid = pid;
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        if (InFront("HelloApp")) return;
        ASSERT_NE(device_.StartProgram(), 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_TRUE(InFront("HelloApp"));
    }

    void Tap(std::uint8_t vk) {
        device_.Tap(vk);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
    }
};

TEST_P(WholeRunFaultTest, TheRunGoesOnAndExitEndsItCleanlyWithTheClickSoundBack) {
    const WholeRunFault& row = GetParam();
    ASSERT_TRUE(device_.SetRegistryString(sim::kRootCurrentUser, kKeypress, u"Script", kUserSound));
    device_.InjectFault(row.fault);

    std::uint32_t program = 0;
    ASSERT_NO_FATAL_FAILURE(BringForward(&program));
    ASSERT_EQ(program, kProgram);
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TSOFT1));
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TVOLUMEUP));
    ASSERT_NO_FATAL_FAILURE(Tap(VK_TVOLUMEUP));
    std::uint32_t secondCopy = 0;
    ASSERT_NO_FATAL_FAILURE(BringForward(&secondCopy));
    if (row.fault.pid == kSecondCopy) {
        ASSERT_EQ(secondCopy, kSecondCopy);
    }
    EXPECT_EQ(device_.HandleCount(program), row.handlesBeforeExit);
    device_.Tap(VK_TSOFT2);

    ASSERT_NO_FATAL_FAILURE(quorvel_test::ExpectEndedByItselfLeavingNoWindow(device_, program));
    EXPECT_EQ(EventsOf(device_, sim::events::kHookInstall, program).size(),
              EventsOf(device_, sim::events::kHookRemove, program).size())
        << "a hook left in the chain";
    EXPECT_EQ(device_.GetRegistryValue(sim::kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, quorvel_test::TextBytes(kUserSound)}));
    // The fault was used: the row names a call the run makes.
    EXPECT_GE(device_.CallCount(row.fault.pid, row.fault.function),
              static_cast<std::size_t>(row.fault.skip + 1));
}

INSTANTIATE_TEST_SUITE_P(OneCallFailsOnce, WholeRunFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<WholeRunFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
