// The device's input: the low-level keyboard hook chain, synthesized keystrokes in the one
// FIFO input queue, and the soft keys reaching the menu bar.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "support/device_hooks.h"
#include "support/device_test.h"

namespace {

using quorvel_test::HookFunctions;
using quorvel_test::KeysOf;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using sim::WindowInfo;

using InputTest = quorvel_test::DeviceTest;

constexpr DWORD kUntouched = 0xDEADBEEF;

HWND CreateShownWindow(LPCWSTR className, LPCWSTR title) {
    HWND window =
        CreateWindowExW(0, className, title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

void RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// --- The hook chain --------------------------------------------------------------------

// Shared by the hook procedures (on the program's main thread) and the test.
struct HookState {
    CallNextHookExFunc callNext = nullptr;
    UnhookWindowsHookExFunc unhook = nullptr;
    std::atomic<HHOOK> first = nullptr;   // installed first: last in the chain
    std::atomic<HHOOK> second = nullptr;  // installed last: called first
    std::mutex mutex;
    std::vector<std::string> calls;
    BOOL unhooked = -1;
    BOOL unhookedAgain = -1;
    DWORD unhookedAgainError = kUntouched;

    std::vector<std::string> TakeCalls() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }
};
HookState* hooks = nullptr;

// Notes the call; returns whether it is a key press.
bool Note(const char* hook, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    bool down = wParam == WM_KEYDOWN;
    std::string call = std::string(hook) + " " + std::string(1, static_cast<char>(key->vkCode)) +
                       (down ? " down" : " up");
    if ((key->flags & LLKHF_INJECTED) != 0) call += " injected";
    if (((key->flags & LLKHF_UP) != 0) == down) call += " (LLKHF_UP wrong)";
    std::lock_guard lock(hooks->mutex);
    hooks->calls.push_back(call);
    return down;
}

void Keystroke(BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

// Consumes the press of 3; replaces the press of 4 by the keystroke 7, and lets the press
// of 7 through but adds the keystroke 8.
LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    bool down = Note("first", wParam, lParam);
    DWORD vk = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode;
    if (down && vk == '3') return 1;
    if (down && vk == '4') {
        Keystroke('7');
        return 1;
    }
    if (down && vk == '7') Keystroke('8');
    return hooks->callNext(hooks->first, code, wParam, lParam);
}

// Consumes the press of 2 without going on down the chain.
LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    bool down = Note("second", wParam, lParam);
    if (down && reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode == '2') return 1;
    return hooks->callNext(hooks->second, code, wParam, lParam);
}

// Removes the second hook when 9 is pressed, and tries once more.
LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == '9') {
        hooks->unhooked = hooks->unhook(hooks->second);
        SetLastError(kUntouched);
        hooks->unhookedAgain = hooks->unhook(hooks->second);
        hooks->unhookedAgainError = GetLastError();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(InputTest, HookChainRunsLatestFirstAndANonzeroAnswerConsumesTheKey) {
    HookState state;
    hooks = &state;
    std::uint32_t pid = device_.StartInProgram([&] {
        HookFunctions functions = HookFunctions::Load();
        state.callNext = functions.next;
        state.unhook = functions.unhook;
        RegisterTestClass(u"Receiver", ReceiverProc);
        CreateShownWindow(u"Receiver", u"Receiver");
        state.first = functions.Install(FirstHook);
        state.second = functions.Install(SecondHook);
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_NE(state.first.load(), nullptr);
    ASSERT_NE(state.second.load(), nullptr);
    std::optional<WindowInfo> receiver = device_.FindWindow("Receiver");
    ASSERT_TRUE(receiver.has_value());
    std::size_t keysSeen = 0;

    struct Step {
        const char* what;
        std::function<void()> input;
        std::vector<std::string> calls;
        std::vector<std::string> received;
    };
    const Step steps[] = {
        {"1 goes through both hooks",
         [&] { device_.Tap('1'); },
         {"second 1 down", "first 1 down", "second 1 up", "first 1 up"},
         {"down 49", "up 49"}},
        {"the second hook consumes the press of 2: the first never sees it",
         [&] { device_.Tap('2'); },
         {"second 2 down", "second 2 up", "first 2 up"},
         {"up 50"}},
        {"the first hook consumes the press of 3",
         [&] { device_.Tap('3'); },
         {"second 3 down", "first 3 down", "second 3 up", "first 3 up"},
         {"up 51"}},
        // A synthesized event goes through the chain at once, nested in the hook call that
        // made it, and is delivered before the event being handled: 8, made while the press
        // of 7 is in the first hook, reaches the window before that press.
        {"the press of 4 becomes the keystroke 7, whose press adds the keystroke 8",
         [&] { device_.Press('4'); },
         {"second 4 down", "first 4 down", "second 7 down injected", "first 7 down injected",
          "second 8 down injected", "first 8 down injected", "second 8 up injected",
          "first 8 up injected", "second 7 up injected", "first 7 up injected"},
         {"down 56", "up 56", "down 55", "up 55"}},
        {"the release of 4 goes on",
         [&] { device_.Release('4'); },
         {"second 4 up", "first 4 up"},
         {"up 52"}},
        {"the press of 9 removes the second hook",
         [&] { device_.Press('9'); },
         {"second 9 down", "first 9 down"},
         {"down 57"}},
        {"without the second hook", [&] { device_.Release('9'); }, {"first 9 up"}, {"up 57"}},
        {"2 now reaches the window",
         [&] { device_.Tap('2'); },
         {"first 2 down", "first 2 up"},
         {"down 50", "up 50"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.input();
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        EXPECT_EQ(state.TakeCalls(), step.calls);
        EXPECT_EQ(KeysOf(device_, receiver->hwnd, &keysSeen), step.received);
    }
    EXPECT_EQ(state.unhooked, TRUE);
    EXPECT_EQ(state.unhookedAgain, FALSE);
    EXPECT_EQ(state.unhookedAgainError, static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
    // The hook procedures run in their owner's process.
    EXPECT_EQ(device_.CallCount(pid, "keybd_event"), 4u);
    device_.Shutdown();
    hooks = nullptr;
}

// --- Soft keys and the menu bar --------------------------------------------------------

std::vector<WPARAM>* commands = nullptr;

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
    EXPECT_TRUE(device_.Events("command").empty()) << "a soft key acts when released";
    device_.Release(VK_TSOFT1);
    device_.Tap(VK_TSOFT2);
    device_.Tap('5');
    ASSERT_TRUE(device_.WaitIdle(kPatience));

    EXPECT_EQ(received, (std::vector<WPARAM>{40001, 40004}));
    std::vector<sim::DeviceEvent> sent = device_.Events("command");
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
