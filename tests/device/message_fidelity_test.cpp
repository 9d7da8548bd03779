// Where the device's window manager must do what the platform does: a digit's character
// comes between its press and its release, a thread waiting with a filter for messages it
// will never get is idle, an owned window of another thread outlives its owner, an owned
// popup that goes away hands the foreground back to its owner, and a window's WM_DESTROY
// comes while its children still exist.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::Checkpoints;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using sim::WindowInfo;

using MessageFidelityTest = quorvel_test::DeviceTest;

HWND CreateTestWindow(LPCWSTR className, LPCWSTR title, DWORD style = 0, HWND owner = nullptr) {
    return CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void WaitForMessagesForever() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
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

// --- Owned windows of another thread ---------------------------------------------------

struct CrossThreadOwner {
    HWND owner = nullptr;
    std::atomic<HWND> owned = nullptr;
    std::atomic<int> ownedDestroyed = 0;
};
CrossThreadOwner* crossThreadOwner = nullptr;

LRESULT CALLBACK OwnedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ++crossThreadOwner->ownedDestroyed;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageFidelityTest, OwnedWindowOfAnotherThreadOutlivesItsOwner) {
    CrossThreadOwner state;
    crossThreadOwner = &state;
    Checkpoints checkpoints;
    BOOL destroyed = -1;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Owner", PlainProc);
        RegisterTestClass(u"Owned", OwnedProc);
        state.owner = CreateTestWindow(u"Owner", u"Owner");
        ShowWindow(state.owner, SW_SHOW);
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                HWND owned = CreateWindowExW(0, u"Owned", u"Owned", WS_POPUP, 0, 40, 100, 100,
                                             crossThreadOwner->owner, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
                ShowWindow(owned, SW_SHOW);
                crossThreadOwner->owned = owned;
                WaitForMessagesForever();
                return 0;
            },
            nullptr, 0, nullptr);
        while (state.owned == nullptr) Sleep(1);
        // A thread destroys only its own windows: the other thread's window loses its owner.
        destroyed = DestroyWindow(state.owner);
        checkpoints.Pass(1);
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    EXPECT_EQ(destroyed, TRUE);
    std::optional<WindowInfo> owned = device_.FindWindow("Owned");
    ASSERT_TRUE(owned.has_value()) << "the other thread's window was taken away";
    EXPECT_EQ(owned->owner, 0u);
    EXPECT_EQ(state.ownedDestroyed, 0);
    checkpoints.Release(1);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    crossThreadOwner = nullptr;
}

TEST_F(MessageFidelityTest, OwnedWindowOutlivesAnOwnerWhoseThreadEnds) {
    CrossThreadOwner state;
    crossThreadOwner = &state;
    Checkpoints checkpoints;
    std::atomic<bool> ownerThreadDone = false;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Owner", PlainProc);
        RegisterTestClass(u"Owned", OwnedProc);
        // The owner belongs to a thread that ends once the owned window exists.
        HANDLE ownerThread = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                crossThreadOwner->owner = CreateTestWindow(u"Owner", u"Owner");
                while (crossThreadOwner->owned == nullptr) Sleep(1);
                return 0;
            },
            nullptr, 0, nullptr);
        while (FindWindowW(u"Owner", nullptr) == nullptr) Sleep(1);
        state.owned = CreateWindowExW(0, u"Owned", u"Owned", WS_POPUP, 0, 40, 100, 100,
                                      FindWindowW(u"Owner", nullptr), nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        while (FindWindowW(u"Owner", nullptr) != nullptr) Sleep(1);
        ownerThreadDone = true;
        CloseHandle(ownerThread);
        checkpoints.Pass(1);
        return 0;
    });
    ASSERT_TRUE(checkpoints.AwaitReached(device_, 1));
    EXPECT_TRUE(ownerThreadDone);
    EXPECT_FALSE(device_.FindWindow("Owner").has_value());
    std::optional<WindowInfo> owned = device_.FindWindow("Owned");
    ASSERT_TRUE(owned.has_value()) << "the window of a thread that lives on was taken away";
    EXPECT_EQ(owned->owner, 0u);
    EXPECT_EQ(state.ownedDestroyed, 0);
    checkpoints.Release(1);
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    crossThreadOwner = nullptr;
}

// --- The foreground after an owned popup -----------------------------------------------

TEST_F(MessageFidelityTest, OwnedPopupThatGoesAwayHandsTheForegroundToItsOwner) {
    struct Case {
        const char* name;
        bool destroy;  // else hide
    };
    const Case cases[] = {{"destroyed", true}, {"hidden", false}};
    std::vector<HWND> owners;
    std::vector<HWND> foregrounds;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Layer", PlainProc);
        for (const Case& c : cases) {
            HWND owner = CreateTestWindow(u"Layer", u"Owner");
            ShowWindow(owner, SW_SHOW);
            HWND other = CreateTestWindow(u"Layer", u"Other");
            ShowWindow(other, SW_SHOW);
            HWND popup = CreateWindowExW(0, u"Layer", u"Popup", WS_POPUP, 10, 40, 100, 100, owner,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
            ShowWindow(popup, SW_SHOW);  // front to back: popup, other, owner
            if (c.destroy) {
                DestroyWindow(popup);
            } else {
                ShowWindow(popup, SW_HIDE);
            }
            owners.push_back(owner);
            foregrounds.push_back(GetForegroundWindow());
        }
        return 0;
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    ASSERT_EQ(foregrounds.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(foregrounds[i], owners[i]) << "popup " << cases[i].name;
    }
}

// --- Destroying a window with children --------------------------------------------------

struct DestroyRecord {
    HWND parent = nullptr;
    std::vector<std::string> messages;
};
DestroyRecord* destroyRecord = nullptr;  // on the one thread that owns both windows

LRESULT CALLBACK DestroyRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY || message == WM_NCDESTROY) {
        std::string name = window == destroyRecord->parent ? "parent" : "child";
        destroyRecord->messages.push_back(name +
                                          (message == WM_DESTROY ? " destroy" : " ncdestroy"));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageFidelityTest, WindowGetsItsDestroyMessageWhileItsChildrenStillExist) {
    DestroyRecord record;
    destroyRecord = &record;
    std::uint32_t pid = device_.StartInProgram([&] {
        RegisterTestClass(u"Tree", DestroyRecordingProc);
        record.parent = CreateTestWindow(u"Tree", u"Parent");
        CreateWindowExW(0, u"Tree", u"Child", WS_CHILD, 0, 0, 10, 10, record.parent, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
        DestroyWindow(record.parent);
        return 0;
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(record.messages, (std::vector<std::string>{"parent destroy", "child destroy",
                                                         "child ncdestroy", "parent ncdestroy"}));
    destroyRecord = nullptr;
}

}  // namespace
