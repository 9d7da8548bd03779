// The device's window manager: creation and WM_CREATE's answer, the window search, the
// foreground, messages sent across threads and the quit message.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::Checkpoints;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using quorvel_test::RunOnDevice;
using sim::WindowInfo;

using WindowManagerTest = quorvel_test::DeviceTest;

constexpr DWORD kUntouched = 0xDEADBEEF;

HWND CreateTestWindow(LPCWSTR className, LPCWSTR title, DWORD style = 0, HWND parent = nullptr,
                      LPVOID param = nullptr) {
    return CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, parent, nullptr, GetModuleHandleW(nullptr), param);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// --- Creation --------------------------------------------------------------------------

// What the procedure of the creation test saw, on the one thread that creates windows.
LRESULT createAnswer = 0;
std::vector<UINT> messagesSeen;
CREATESTRUCTW createSeen = {};

LRESULT CALLBACK CreationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    messagesSeen.push_back(message);
    if (message == WM_CREATE) {
        createSeen = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        return createAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowManagerTest, CreationGivesNoWindowOnlyWhenCreateAnswersMinusOne) {
    struct Case {
        LRESULT answer;
        bool created;
    };
    const Case cases[] = {{-1, false}, {0, true}, {1, true}, {-2, true}};
    struct Result {
        HWND window = nullptr;
        std::vector<UINT> messages;
        CREATESTRUCTW create = {};
        HWND foundAfter = nullptr;
    };
    std::vector<Result> results(std::size(cases));
    int param = 0;
    HWND unknownClass = reinterpret_cast<HWND>(1);
    DWORD unknownClassError = kUntouched;
    RunOnDevice(device_, [&] {
        RegisterTestClass(u"Creation", CreationProc);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            createAnswer = cases[i].answer;
            messagesSeen.clear();
            std::u16string title = u"Window " + std::u16string(1, char16_t(u'A' + i));
            results[i].window = CreateTestWindow(u"Creation", title.c_str(), 0, nullptr, &param);
            results[i].messages = messagesSeen;
            results[i].create = createSeen;
            results[i].foundAfter = FindWindowW(u"Creation", title.c_str());
        }
        SetLastError(kUntouched);
        unknownClass = CreateTestWindow(u"NoSuchClass", u"x");
        unknownClassError = GetLastError();
        return 0;
    });
    const sim::ScreenRect work = device_.Profile().WorkArea();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Result& result = results[i];
        SCOPED_TRACE("WM_CREATE answers " + std::to_string(cases[i].answer));
        EXPECT_EQ(result.create.lpCreateParams, &param);
        EXPECT_EQ(result.create.x, work.left);
        EXPECT_EQ(result.create.y, work.top);
        EXPECT_EQ(result.create.cx, work.Width());
        EXPECT_EQ(result.create.cy, work.Height());
        if (cases[i].created) {
            EXPECT_NE(result.window, nullptr);
            EXPECT_EQ(result.foundAfter, result.window);
            EXPECT_EQ(result.messages, std::vector<UINT>{WM_CREATE});
        } else {
            EXPECT_EQ(result.window, nullptr);
            EXPECT_EQ(result.foundAfter, nullptr);
            ASSERT_GE(result.messages.size(), 2u);
            EXPECT_EQ(result.messages[0], static_cast<UINT>(WM_CREATE));
            EXPECT_EQ(result.messages[1], static_cast<UINT>(WM_DESTROY));
        }
    }
    EXPECT_EQ(unknownClass, nullptr);
    EXPECT_EQ(unknownClassError, static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// --- The window search -----------------------------------------------------------------

TEST_F(WindowManagerTest, FindWindowSeesHiddenWindowsAndComparesWithoutCase) {
    struct Search {
        LPCWSTR className;
        LPCWSTR title;
        const char* expected;  // "hidden", "shown" or "none"
    };
    const Search searches[] = {
        {u"Finder", u"Hidden One", "hidden"},  {u"Finder", u"hidden one", "hidden"},
        {u"FINDER", u"HIDDEN ONE", "hidden"},  {u"finder", u"Shown One", "shown"},
        {nullptr, u"shown one", "shown"},      {u"Finder", u"Hidden", "none"},
        {u"Finder", u"Hidden One ", "none"},   {u"Find", u"Hidden One", "none"},
        {u"Other", u"Shown One", "none"},      {u"Finder", u"Child One", "none"},
        {u"Finder", u"Destroyed One", "none"},
    };
    HWND hidden = nullptr, shown = nullptr;
    std::vector<HWND> found(std::size(searches));
    RunOnDevice(device_, [&] {
        RegisterTestClass(u"Finder", PlainProc);
        RegisterTestClass(u"Other", PlainProc);
        hidden = CreateTestWindow(u"Finder", u"Hidden One");
        shown = CreateTestWindow(u"Finder", u"Shown One");
        ShowWindow(shown, SW_SHOW);
        // Only top-level windows are searched; destroyed ones are gone.
        CreateWindowExW(0, u"Finder", u"Child One", WS_CHILD, 0, 0, 10, 10, shown, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
        DestroyWindow(CreateTestWindow(u"Finder", u"Destroyed One"));
        for (std::size_t i = 0; i < std::size(searches); ++i) {
            found[i] = FindWindowW(searches[i].className, searches[i].title);
        }
        return 0;
    });
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    for (std::size_t i = 0; i < std::size(searches); ++i) {
        SCOPED_TRACE("search " + std::to_string(i));
        std::string expected = searches[i].expected;
        EXPECT_EQ(found[i], expected == "hidden" ? hidden : expected == "shown" ? shown : nullptr);
    }
}

// --- The foreground --------------------------------------------------------------------

TEST_F(WindowManagerTest, ForegroundWithTheLowBitAlsoBringsTheLastActiveOwnedWindow) {
    Checkpoints checkpoints;
    HWND owner = nullptr, popup = nullptr, other = nullptr;
    struct Answer {
        BOOL result = -1;
        HWND foreground = nullptr;
    };
    Answer withBit, withoutBit, withBitPopupHidden, invalid;
    DWORD invalidError = kUntouched;
    auto foregroundTo = [](HWND window) {
        Answer answer;
        answer.result = SetForegroundWindow(window);
        answer.foreground = GetForegroundWindow();
        return answer;
    };
    auto withLowBit = [](HWND window) {
        return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 1);
    };
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Layer", PlainProc);
        owner = CreateTestWindow(u"Layer", u"Owner");
        popup = CreateWindowExW(0, u"Layer", u"Popup", WS_POPUP, 10, 40, 100, 100, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        other = CreateTestWindow(u"Layer", u"Other");
        ShowWindow(owner, SW_SHOW);
        ShowWindow(popup, SW_SHOW);  // the owner's last active owned window
        ShowWindow(other, SW_SHOW);
        withBit = foregroundTo(withLowBit(owner));
        checkpoints.Pass(1);
        SetForegroundWindow(other);
        withoutBit = foregroundTo(owner);
        checkpoints.Pass(2);
        ShowWindow(popup, SW_HIDE);
        SetForegroundWindow(other);
        withBitPopupHidden = foregroundTo(withLowBit(owner));
        SetLastError(kUntouched);
        invalid = foregroundTo(reinterpret_cast<HWND>(0x7FFF0));
        invalidError = GetLastError();
        return 0;
    });
    auto order = [&] {
        std::vector<std::string> titles;
        for (const WindowInfo& window : device_.Windows()) {
            if (window.pid == pid) titles.push_back(window.title);
        }
        return titles;
    };
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    EXPECT_EQ(withBit.result, TRUE);
    EXPECT_EQ(withBit.foreground, popup);
    EXPECT_EQ(order(), (std::vector<std::string>{"Popup", "Owner", "Other"}));
    checkpoints.Release(1);
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 2));
    EXPECT_EQ(withoutBit.result, TRUE);
    EXPECT_EQ(withoutBit.foreground, owner);
    // The owned window keeps in front of its owner, which comes forward with it.
    EXPECT_EQ(order(), (std::vector<std::string>{"Popup", "Owner", "Other"}));
    checkpoints.Release(2);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(withBitPopupHidden.result, TRUE);
    EXPECT_EQ(withBitPopupHidden.foreground, owner);
    EXPECT_EQ(invalid.result, FALSE);
    EXPECT_EQ(invalidError, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// --- Messages across threads and the quit message --------------------------------------

constexpr UINT kDouble = WM_USER + 1;  // answers (the second thread's answer to +1) times 2
constexpr UINT kAddOne = WM_USER + 2;  // on the second thread's window: wParam + 1
constexpr UINT kQuit = WM_USER + 3;    // posts the quit message with wParam as its code

struct CrossThread {
    HWND mainWindow = nullptr;
    std::thread::id mainThread;
    std::atomic<bool> procOnOtherThread = false;
    HWND secondWindow = nullptr;
    LRESULT answer = 0;
};
CrossThread* crossThread = nullptr;

LRESULT CALLBACK MainThreadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::this_thread::get_id() != crossThread->mainThread)
        crossThread->procOnOtherThread = true;
    if (message == kDouble) {
        // The sender is waiting for this answer; it still handles what is sent to it.
        return 2 * SendMessageW(crossThread->secondWindow, kAddOne, wParam, 0);
    }
    if (message == kQuit) {
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK SecondThreadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAddOne) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI SecondThread(LPVOID) {
    crossThread->secondWindow = CreateTestWindow(u"Second", u"Second");
    crossThread->answer = SendMessageW(crossThread->mainWindow, kDouble, 20, 0);
    SendMessageW(crossThread->mainWindow, kQuit, 7, 0);
    return 0;
}

TEST_F(WindowManagerTest, SendMessageAcrossThreadsRunsOnTheWindowsThreadAndGivesItsResult) {
    CrossThread state;
    crossThread = &state;
    struct Loop {
        int dispatched = 0;
        BOOL last = -1;
        MSG quit = {};
    } loop;
    int exitCode = RunOnDevice(device_, [&] {
        state.mainThread = std::this_thread::get_id();
        RegisterTestClass(u"Main", MainThreadProc);
        RegisterTestClass(u"Second", SecondThreadProc);
        state.mainWindow = CreateTestWindow(u"Main", u"Main");
        CreateThread(nullptr, 0, SecondThread, nullptr, 0, nullptr);
        MSG msg;
        while ((loop.last = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
            DispatchMessageW(&msg);
            ++loop.dispatched;
        }
        loop.quit = msg;
        return static_cast<int>(msg.wParam);
    });
    EXPECT_EQ(state.answer, 42);
    EXPECT_FALSE(state.procOnOtherThread);
    EXPECT_EQ(loop.last, FALSE);
    EXPECT_EQ(loop.quit.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(loop.quit.wParam, 7u);
    EXPECT_EQ(exitCode, 7);
    crossThread = nullptr;
}

TEST_F(WindowManagerTest, QuitMessageComesAfterThePostedMessagesWithItsCode) {
    struct Taken {
        BOOL result = -1;
        UINT message = 0;
        WPARAM wParam = 0;
    };
    std::vector<Taken> taken;
    BOOL peekAfter = -1;
    RunOnDevice(device_, [&] {
        PostMessageW(nullptr, WM_USER + 10, 1, 0);
        PostQuitMessage(3);
        PostMessageW(nullptr, WM_USER + 11, 2, 0);
        MSG msg;
        for (int i = 0; i < 3; ++i) {
            BOOL result = GetMessageW(&msg, nullptr, 0, 0);
            taken.push_back({result, msg.message, msg.wParam});
        }
        peekAfter = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        return 0;
    });
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].result, TRUE);
    EXPECT_EQ(taken[0].message, WM_USER + 10u);
    EXPECT_EQ(taken[1].result, TRUE);
    EXPECT_EQ(taken[1].message, WM_USER + 11u);
    EXPECT_EQ(taken[2].result, FALSE);
    EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(taken[2].wParam, 3u);
    EXPECT_EQ(peekAfter, FALSE) << "the quit message is taken once";
}

}  // namespace
