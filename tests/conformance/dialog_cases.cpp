// Dialog boxes: DialogBoxIndirectParamW from a template in memory, WM_INITDIALOG, the modal
// loop on the calling thread serving other threads' messages, EndDialog from any thread and
// on a window that is no dialog, and another thread placing the dialog.
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

// A template with no controls, no menu and the platform's dialog class, titled "Case", in
// 8-point "MS Sans Serif".
struct CaseTemplate {
    alignas(4) DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WCHAR title[5];
    WORD pointSize;
    WCHAR typeface[14];
};

const WCHAR kTitle[] = TEXT("Case");
const WCHAR kTypeface[] = TEXT("MS Sans Serif");
constexpr short kWidthUnits = 100;
constexpr short kHeightUnits = 60;

CaseTemplate MakeTemplate(DWORD style) {
    CaseTemplate made = {};
    made.header.style = style | DS_SETFONT;
    made.header.cx = kWidthUnits;
    made.header.cy = kHeightUnits;
    for (int i = 0; i < 5; ++i) made.title[i] = kTitle[i];
    made.pointSize = 8;
    for (int i = 0; i < 14; ++i) made.typeface[i] = kTypeface[i];
    return made;
}

// What the dialog procedure saw; each case runs in a process of its own.
struct Seen {
    std::atomic<HWND> dialog{nullptr};
    std::atomic<int> initDialogs{0};
    LPARAM initParam = 0;
    WPARAM initFocus = 1;
    DWORD loopThread = 0;
    std::atomic<bool> otherThreadCalled{false};
    std::atomic<int> keyUps{0};
    std::atomic<bool> closeSeen{false};
    std::vector<WPARAM> commands;
    std::atomic<WPARAM> sentWParam{0};
    std::atomic<LPARAM> sentLParam{0};
    std::atomic<HWND> activeThere{nullptr};
    std::atomic<HWND> focusThere{nullptr};
};
Seen seen;

constexpr UINT kCaseMessage = WM_USER + 5;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (seen.loopThread != 0 && GetCurrentThreadId() != seen.loopThread) {
        seen.otherThreadCalled = true;
    }
    switch (message) {
        case WM_INITDIALOG:
            seen.dialog = dialog;
            seen.initParam = lParam;
            seen.initFocus = wParam;
            ++seen.initDialogs;
            return TRUE;
        case WM_KEYUP:
            if (wParam == '5') ++seen.keyUps;
            return TRUE;
        case WM_COMMAND:
            seen.commands.push_back(wParam);
            return TRUE;
        case WM_CLOSE:
            seen.closeSeen = true;
            return FALSE;
        case kCaseMessage:
            seen.sentWParam = wParam;
            seen.sentLParam = lParam;
            seen.activeThere = GetActiveWindow();
            seen.focusThere = GetFocus();
            return TRUE;
        default:
            return FALSE;
    }
}

// Runs a dialog of `style` whose other thread does `fromOutside` once the dialog exists.
INT_PTR RunWithOtherThread(DWORD style, const std::function<void(HWND)>& fromOutside) {
    seen.loopThread = GetCurrentThreadId();
    HANDLE thread = host::StartThread([&] {
        if (!host::PumpUntil([] { return seen.dialog != nullptr; })) return;
        fromOutside(seen.dialog);
    });
    const CaseTemplate made = MakeTemplate(style);
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &made.header, nullptr, RecordingProc, 0);
    CHECK(host::JoinThread(thread));
    return result;
}

bool BecomesForeground(HWND window) {
    return host::PumpUntil([window] { return GetForegroundWindow() == window; });
}

constexpr DWORD kSettleMs = 500;

// Starts a process whose window comes in front and stays until it is closed; gives that
// window once it is the foreground window, else null.
HWND WindowOfAnotherProcessInFront(host::Process* process) {
    *process = host::StartProcess("WindowInFront");
    HWND window = nullptr;
    host::PumpUntil([&] {
        window = FindWindowW(nullptr, TEXT("In front"));
        return window != nullptr && GetForegroundWindow() == window;
    });
    // On Wine the X server's word on the focus comes later, and a loaded machine can bring it
    // after the case has taken the foreground back: the foreground is let settle first.
    host::PumpFor(kSettleMs);
    return window != nullptr && GetForegroundWindow() == window ? window : nullptr;
}

void CloseWindowInFront(host::Process process, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    CHECK(host::WaitProcess(process, host::kPatienceMs, nullptr));
}

}  // namespace

CONFORMANCE_ROLE(WindowInFront) {
    HWND window =
        host::CreateLogWindow(WS_POPUP | WS_VISIBLE, 0, nullptr, 0, 0, 100, 100, TEXT("In front"));
    SetForegroundWindow(window);
    host::PumpUntil([window] { return !IsWindow(window); }, 4 * host::kPatienceMs);
    return 0;
}

CONFORMANCE_CASE(Dialog, InitDialogHasTheParameterAndEndDialogGivesTheResult) {
    struct Init {
        HWND dialog = nullptr;
        LPARAM param = 0;
        WPARAM focus = 1;
        HWND found = nullptr;
        RECT client = {};
        RECT mapped = {};
        BOOL ended = FALSE;
    };
    static Init init;
    const CaseTemplate made = MakeTemplate(WS_VISIBLE | WS_CAPTION);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), &made.header, nullptr,
        [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            if (message != WM_INITDIALOG) return FALSE;
            init.dialog = dialog;
            init.param = lParam;
            init.focus = wParam;
            init.found = FindWindowW(TEXT("#32770"), TEXT("Case"));
            GetClientRect(dialog, &init.client);
            init.mapped = RECT{0, 0, kWidthUnits, kHeightUnits};
            MapDialogRect(dialog, &init.mapped);
            init.ended = EndDialog(dialog, 42);
            return TRUE;
        },
        0x1234);
    CHECK_EQ(42, result);
    REQUIRE(init.dialog != nullptr);
    CHECK_EQ(0x1234, init.param);
    CHECK_EQ(0u, init.focus);           // no control to give the focus to
    CHECK_EQ(init.dialog, init.found);  // a window of the platform's dialog class
    CHECK_EQ(init.mapped.right, init.client.right);
    CHECK_EQ(init.mapped.bottom, init.client.bottom);
    CHECK(init.mapped.right > kWidthUnits);
    CHECK_EQ(TRUE, init.ended);
    // The loop destroyed it before returning.
    RECT rect = {};
    SetLastError(0xDEAD);
    CHECK_EQ(FALSE, GetWindowRect(init.dialog, &rect));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    CHECK(FindWindowW(TEXT("#32770"), TEXT("Case")) == nullptr);
}

CONFORMANCE_CASE(Dialog, ATemplateFromTheResourcesRunsAsADialog) {
    constexpr WORD kResourceDialog = 200;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCE(kResourceDialog), RT_DIALOG);
    REQUIRE(resource != nullptr);
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATE>(LoadResource(module, resource));
    REQUIRE(dialogTemplate != nullptr);
    CHECK_EQ(static_cast<DWORD>(WS_VISIBLE | WS_CAPTION | DS_SETFONT), dialogTemplate->style);
    CHECK_EQ(0u, dialogTemplate->cdit);
    static HWND found = nullptr;
    const INT_PTR result = DialogBoxIndirectParamW(
        module, dialogTemplate, nullptr,
        [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message != WM_INITDIALOG) return FALSE;
            found =
                FindWindowW(TEXT("#32770"), TEXT("Resource dialog")) == dialog ? dialog : nullptr;
            EndDialog(dialog, 11);
            return TRUE;
        },
        0);
    CHECK_EQ(11, result);
    CHECK(found != nullptr);
}

CONFORMANCE_CASE(Dialog, EndDialogFromAnotherThreadEndsTheLoopOnTheCallersThread) {
    std::atomic<BOOL> ended = FALSE;
    std::atomic<BOOL> visibleAfter = TRUE;
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        CHECK(BecomesForeground(dialog));
        ended = EndDialog(dialog, 7);
        // Hidden by the time EndDialog returns; the loop destroys it.
        visibleAfter = IsWindowVisible(dialog);
    });
    CHECK_EQ(7, result);
    CHECK_EQ(TRUE, ended.load());
    CHECK_EQ(FALSE, visibleAfter.load());
    CHECK_EQ(FALSE, IsWindow(seen.dialog));
    CHECK_EQ(1, seen.initDialogs.load());
    CHECK(!seen.otherThreadCalled);
}

CONFORMANCE_CASE(Dialog, EndDialogOnAWindowThatIsNoDialogFailsWithoutAnErrorCode) {
    HWND window = host::CreateLogWindow(WS_POPUP);
    REQUIRE(window != nullptr);
    SetLastError(0xDEAD);
    CHECK_EQ(FALSE, EndDialog(window, 1));
    CHECK_EQ(0xDEADu, GetLastError());
    // A window that is gone is an invalid handle.
    DestroyWindow(window);
    SetLastError(0xDEAD);
    CHECK_EQ(FALSE, EndDialog(window, 1));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}

CONFORMANCE_CASE(Dialog, ModalLoopServesMessagesSentFromAnotherThread) {
    std::atomic<LRESULT> answer = -1;
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        // Handled by the procedure: the answer is the dialog's message result, 0.
        answer = SendMessageW(dialog, kCaseMessage, 3, 4);
        EndDialog(dialog, 9);
    });
    CHECK_EQ(9, result);
    CHECK_EQ(0, answer.load());
    CHECK_EQ(3u, seen.sentWParam.load());
    CHECK_EQ(4, seen.sentLParam.load());
    CHECK(!seen.otherThreadCalled);
}

CONFORMANCE_CASE(Dialog, KeysCommandsAndCloseLeaveTheDialogOpen) {
    std::atomic<bool> open = false;
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        if (!BecomesForeground(dialog)) return;
        host::TapKey('5');
        CHECK(host::PumpUntil([] { return seen.keyUps > 0; }));
        PostMessageW(dialog, WM_COMMAND, 1, 0);  // IDOK
        PostMessageW(dialog, WM_COMMAND, 2, 0);  // IDCANCEL
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        CHECK(host::PumpUntil([] { return seen.closeSeen.load(); }));
        open = FindWindowW(TEXT("#32770"), TEXT("Case")) == dialog;
        EndDialog(dialog, 5);
    });
    CHECK_EQ(5, result);
    CHECK(open);
    REQUIRE(seen.commands.size() >= 2u);
    CHECK_EQ(1u, seen.commands[0]);
    CHECK_EQ(2u, seen.commands[1]);
}

CONFORMANCE_CASE(Dialog, ADialogWithoutTheVisibleStyleIsShownOnceItsLoopIsIdle) {
    std::atomic<bool> shown = false;
    const INT_PTR result = RunWithOtherThread(WS_CAPTION, [&](HWND dialog) {
        shown = BecomesForeground(dialog);
        EndDialog(dialog, 3);
    });
    CHECK_EQ(3, result);
    CHECK(shown);
}

CONFORMANCE_CASE(Dialog, AnotherThreadPlacesTheDialogTopmostAndShown) {
    std::atomic<BOOL> placed = FALSE;
    RECT rect = {};
    const INT_PTR result = RunWithOtherThread(WS_CAPTION, [&](HWND dialog) {
        placed = SetWindowPos(dialog, HWND_TOPMOST, 0, 27, 120, 90, SWP_SHOWWINDOW);
        GetWindowRect(dialog, &rect);
        CHECK(BecomesForeground(dialog));
        EndDialog(dialog, 0);
    });
    CHECK_EQ(0, result);
    CHECK_EQ(TRUE, placed.load());
    CHECK_EQ(0, rect.left);
    CHECK_EQ(27, rect.top);
    CHECK_EQ(120, rect.right);
    CHECK_EQ(117, rect.bottom);
}

CONFORMANCE_CASE(Dialog, TheModalLoopCallsItsThreadsKeyboardHook) {
    static std::atomic<DWORD> hookThread{0};
    static std::atomic<int> hookCalls{0};
    HHOOK hook = SetWindowsHookExW(
        WH_KEYBOARD_LL,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* record = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
            if (code == HC_ACTION && record->vkCode == '6') {
                hookThread = GetCurrentThreadId();
                ++hookCalls;
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        GetModuleHandleW(nullptr), 0);
    REQUIRE(hook != nullptr);
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        // Answered from within the modal loop: the loop is running.
        SendMessageW(dialog, kCaseMessage, 0, 0);
        host::TapKey('6');
        CHECK(host::PumpUntil([] { return hookCalls >= 2; }));
        EndDialog(dialog, 4);
    });
    UnhookWindowsHookEx(hook);
    CHECK_EQ(4, result);
    CHECK_EQ(2, hookCalls.load());
    CHECK_EQ(GetCurrentThreadId(), hookThread.load());
}

CONFORMANCE_CASE(Dialog, AnotherThreadCannotFocusTheDialogThatHasTheFocusOnItsThread) {
    std::atomic<HWND> answer = reinterpret_cast<HWND>(1);
    std::atomic<DWORD> error = 0;
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        CHECK(BecomesForeground(dialog));
        SetLastError(0xDEAD);
        answer = SetFocus(dialog);
        error = GetLastError();
        SendMessageW(dialog, kCaseMessage, 0, 0);
        EndDialog(dialog, 0);
    });
    CHECK_EQ(0, result);
    CHECK_EQ(nullptr, answer.load());
    CHECK_EQ(ERROR_ACCESS_DENIED, error.load());
    CHECK_EQ(seen.dialog.load(), seen.activeThere.load());
    CHECK_EQ(seen.dialog.load(), seen.focusThere.load());
}

// A thread of a process that is not in the foreground (a program in the background, as the
// volume-up toggle is while the browser is in front) shows a dialog: it takes the
// foreground all the same.
CONFORMANCE_CASE(Dialog, ADialogShownOutsideTheForegroundTakesTheForeground) {
    host::Process process;
    HWND front = WindowOfAnotherProcessInFront(&process);
    REQUIRE(front != nullptr);
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        CHECK(BecomesForeground(dialog));
        SendMessageW(dialog, kCaseMessage, 0, 0);
        EndDialog(dialog, 0);
    });
    CHECK_EQ(0, result);
    CHECK_EQ(seen.dialog.load(), seen.activeThere.load());
    CloseWindowInFront(process, front);
}

// Another process takes the foreground from a dialog, whose thread is left without an active
// window. Another thread places the dialog where it is, topmost, without SWP_NOACTIVATE:
// that activates it, and so brings it back into the foreground, although its place and its
// order stay as they were.
CONFORMANCE_CASE(Dialog, AnotherThreadsPlacingTakesTheForegroundBack) {
    host::Process process;
    HWND front = nullptr;
    std::atomic<BOOL> placed = FALSE;
    std::atomic<bool> back = false;
    const INT_PTR result = RunWithOtherThread(WS_VISIBLE | WS_CAPTION, [&](HWND dialog) {
        SetWindowPos(dialog, HWND_TOPMOST, 0, 27, 120, 90, SWP_SHOWWINDOW);
        if (CHECK(BecomesForeground(dialog))) front = WindowOfAnotherProcessInFront(&process);
        if (front != nullptr) {
            SendMessageW(dialog, kCaseMessage, 0, 0);
            placed = SetWindowPos(dialog, HWND_TOPMOST, 0, 27, 120, 90, SWP_SHOWWINDOW);
            back = BecomesForeground(dialog);
        }
        EndDialog(dialog, 0);
    });
    CHECK_EQ(0, result);
    REQUIRE(front != nullptr);
    CHECK_EQ(nullptr, seen.activeThere.load());
    CHECK_EQ(TRUE, placed.load());
    CHECK(back);
    CloseWindowInFront(process, front);
}

// --- How the modal loop ends, and what it does on the way ------------------------------------

namespace {

constexpr int kQuitCode = 6;

// The dialog's first message from its loop does `ending` to the dialog.
enum class Ending { Quit, Destroy };
Ending ending = Ending::Quit;
HWND endedDialog = nullptr;

INT_PTR CALLBACK EndingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        endedDialog = dialog;
        PostMessageW(dialog, kCaseMessage, 0, 0);
        return TRUE;
    }
    if (message != kCaseMessage) return FALSE;
    if (ending == Ending::Quit) {
        PostQuitMessage(kQuitCode);
    } else {
        DestroyWindow(dialog);
    }
    return TRUE;
}

}  // namespace

CONFORMANCE_CASE(Dialog, AQuitOrADestroyInsideTheLoopEndsIt) {
    struct Case {
        Ending ending;
        INT_PTR result;
        bool quitAfter;  // the quit is posted again, for the thread's own loop
    };
    const Case cases[] = {{Ending::Quit, IDOK, true}, {Ending::Destroy, 0, false}};
    for (const Case& c : cases) {
        ending = c.ending;
        endedDialog = nullptr;
        const CaseTemplate made = MakeTemplate(WS_VISIBLE | WS_CAPTION);
        CHECK_EQ(c.result, DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &made.header, nullptr,
                                                   EndingProc, 0));
        CHECK(endedDialog != nullptr);
        CHECK_EQ(FALSE, IsWindow(endedDialog));
        MSG msg = {};
        const BOOL quit = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        CHECK_EQ(c.quitAfter ? TRUE : FALSE, quit);
        if (quit) CHECK_EQ(static_cast<WPARAM>(kQuitCode), msg.wParam);
    }
}

namespace {

// Key messages of Escape and Enter and the commands that the dialog procedure saw.
struct DialogKeys {
    std::vector<std::pair<UINT, WPARAM>> keyMessages;
    std::vector<WPARAM> commands;
    std::vector<LPARAM> commandParams;
    std::atomic<HWND> dialog{nullptr};
    std::atomic<int> fiveUps{0};
};
DialogKeys dialogKeys;

INT_PTR CALLBACK KeysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool keyMessage = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
    if (keyMessage && (wParam == VK_ESCAPE || wParam == VK_RETURN)) {
        dialogKeys.keyMessages.emplace_back(message, wParam);
    }
    switch (message) {
        case WM_INITDIALOG:
            dialogKeys.dialog = dialog;
            return TRUE;
        case WM_KEYUP:
            if (wParam == '5') ++dialogKeys.fiveUps;
            return TRUE;
        case WM_COMMAND:
            dialogKeys.commands.push_back(wParam);
            dialogKeys.commandParams.push_back(lParam);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The dialog handles its own keys: Escape (the phone's Back) and Enter (the action key) are
// its cancel and OK commands; its procedure sees neither the presses nor their characters.
CONFORMANCE_CASE(Dialog, EscapeAndEnterAreItsCancelAndOkCommands) {
    HANDLE thread = host::StartThread([] {
        if (!host::PumpUntil([] { return dialogKeys.dialog != nullptr; })) return;
        HWND dialog = dialogKeys.dialog;
        if (BecomesForeground(dialog)) {
            host::TapKey(VK_ESCAPE);
            host::TapKey(VK_RETURN);
            // A key the dialog leaves to its procedure, after them: they have been handled.
            host::TapKey('5');
            CHECK(host::PumpUntil([] { return dialogKeys.fiveUps > 0; }));
        }
        EndDialog(dialog, 3);
    });
    const CaseTemplate made = MakeTemplate(WS_VISIBLE | WS_CAPTION);
    CHECK_EQ(
        3, DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &made.header, nullptr, KeysProc, 0));
    CHECK(host::JoinThread(thread));
    // Only the releases reach the procedure.
    CHECK((dialogKeys.keyMessages ==
           std::vector<std::pair<UINT, WPARAM>>{{WM_KEYUP, VK_ESCAPE}, {WM_KEYUP, VK_RETURN}}));
    CHECK((dialogKeys.commands == std::vector<WPARAM>{IDCANCEL, IDOK}));
    CHECK((dialogKeys.commandParams == std::vector<LPARAM>{0, 0}));
}

CONFORMANCE_CASE(Dialog, TheOwnerIsDisabledWhileTheLoopRuns) {
    static HWND owner = nullptr;
    static BOOL enabledInside = TRUE;
    static HWND ownerOfDialog = nullptr;
    owner = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(owner != nullptr);
    CHECK_EQ(TRUE, IsWindowEnabled(owner));
    const CaseTemplate made = MakeTemplate(WS_VISIBLE | WS_CAPTION);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), &made.header, owner,
        [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG) {
                ownerOfDialog = GetWindow(dialog, GW_OWNER);
                PostMessageW(dialog, kCaseMessage, 0, 0);
                return TRUE;
            }
            if (message != kCaseMessage) return FALSE;
            enabledInside = IsWindowEnabled(owner);
            EndDialog(dialog, 8);
            return TRUE;
        },
        0);
    CHECK_EQ(8, result);
    CHECK_EQ(owner, ownerOfDialog);
    CHECK_EQ(FALSE, enabledInside);
    CHECK_EQ(TRUE, IsWindowEnabled(owner));
}

CONFORMANCE_CASE(Dialog, AChildGivenAsTheOwnerStandsForItsTopLevelWindow) {
    static HWND ownerOfDialog = nullptr;
    HWND top = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    HWND child = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, top, 0, 0, 50, 50);
    HWND grandchild = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, child, 0, 0, 20, 20);
    REQUIRE(grandchild != nullptr);
    const CaseTemplate made = MakeTemplate(WS_VISIBLE | WS_CAPTION);
    CHECK_EQ(4, DialogBoxIndirectParamW(
                    GetModuleHandleW(nullptr), &made.header, grandchild,
                    [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
                        if (message != WM_INITDIALOG) return FALSE;
                        ownerOfDialog = GetWindow(dialog, GW_OWNER);
                        EndDialog(dialog, 4);
                        return TRUE;
                    },
                    0));
    CHECK_EQ(top, ownerOfDialog);
}
