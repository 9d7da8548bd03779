// Messages: sent across threads, the quit message among the posted ones, the order of the
// destroy messages, and owned windows of another thread when their owner goes.
#include <atomic>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

constexpr UINT kDouble = WM_USER + 1;  // answers twice the second thread's answer to kAddOne
constexpr UINT kAddOne = WM_USER + 2;  // answers wParam + 1
constexpr UINT kQuit = WM_USER + 3;    // posts the quit message with wParam as its code

}  // namespace

CONFORMANCE_CASE(Messages, SentAcrossThreadsRunsOnTheWindowsThreadAndGivesItsAnswer) {
    const DWORD mainThread = GetCurrentThreadId();
    std::atomic<bool> procOnOtherThread = false;
    std::atomic<HWND> second = nullptr;
    HWND main = host::CreateLogWindow(
        WS_POPUP, 0, nullptr, 0, 0, 100, 100, TEXT("Main"),
        [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (GetCurrentThreadId() != mainThread) procOnOtherThread = true;
            // The sender waits for this answer; meanwhile this thread still handles what the
            // sender sends to it.
            if (message == kDouble) return 2 * SendMessageW(second, kAddOne, wParam, 0);
            if (message == kQuit) {
                PostQuitMessage(static_cast<int>(wParam));
                return 0;
            }
            return std::nullopt;
        });
    REQUIRE(main != nullptr);
    std::atomic<LRESULT> answer = 0;
    HANDLE thread = host::StartThread([&] {
        second = host::CreateLogWindow(
            WS_POPUP, 0, nullptr, 0, 0, 100, 100, TEXT("Second"),
            [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                if (message == kAddOne) return static_cast<LRESULT>(wParam + 1);
                return std::nullopt;
            });
        answer = SendMessageW(main, kDouble, 20, 0);
        SendMessageW(main, kQuit, 7, 0);
        DestroyWindow(second);
    });
    REQUIRE(thread != nullptr);
    MSG msg = {};
    BOOL last = -1;
    while ((last = GetMessageW(&msg, nullptr, 0, 0)) > 0) DispatchMessageW(&msg);
    CHECK_EQ(FALSE, last);
    CHECK_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    CHECK_EQ(7u, msg.wParam);
    CHECK_EQ(42, answer.load());
    CHECK(!procOnOtherThread);
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Messages, QuitComesAfterThePostedMessagesWithItsCode) {
    PostMessageW(nullptr, WM_USER + 10, 1, 0);
    PostQuitMessage(3);
    PostMessageW(nullptr, WM_USER + 11, 2, 0);
    const UINT expected[] = {WM_USER + 10, WM_USER + 11, WM_QUIT};
    MSG msg = {};
    for (UINT message : expected) {
        BOOL result = GetMessageW(&msg, nullptr, 0, 0);
        CHECK_EQ(message == WM_QUIT ? FALSE : TRUE, result);
        CHECK_EQ(message, msg.message);
    }
    CHECK_EQ(3u, msg.wParam);
    // The quit message is taken once.
    CHECK_EQ(FALSE, PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

CONFORMANCE_CASE(Messages, DestroyGoesToTheWindowBeforeItsChildrenAndNcDestroyTheOtherWay) {
    std::vector<std::string> seen;
    HWND parent = nullptr;
    auto record = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY || message == WM_NCDESTROY) {
            seen.push_back(std::string(window == parent ? "parent" : "child") +
                           (message == WM_DESTROY ? " destroy" : " ncdestroy"));
        }
        return std::nullopt;
    };
    parent = host::CreateLogWindow(WS_POPUP, 0, nullptr, 0, 0, 100, 100, TEXT("Parent"), record);
    REQUIRE(parent != nullptr);
    REQUIRE(host::CreateLogWindow(WS_CHILD, 0, parent, 0, 0, 10, 10, TEXT("Child"), record) !=
            nullptr);
    CHECK(DestroyWindow(parent));
    CHECK((seen == std::vector<std::string>{"parent destroy", "child destroy", "child ncdestroy",
                                            "parent ncdestroy"}));
}

CONFORMANCE_CASE(Messages, OwnedWindowsOfTheThreadGoBeforeTheirOwner) {
    std::vector<std::string> seen;
    HWND owner = nullptr;
    auto record = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) seen.push_back(window == owner ? "owner" : "owned");
        return std::nullopt;
    };
    owner = host::CreateLogWindow(WS_POPUP, 0, nullptr, 0, 0, 100, 100, TEXT("Owner"), record);
    HWND owned = host::CreateLogWindow(WS_POPUP, 0, owner, 0, 0, 100, 100, TEXT("Owned"), record);
    REQUIRE(owned != nullptr);
    CHECK(DestroyWindow(owner));
    CHECK((seen == std::vector<std::string>{"owned", "owner"}));
    CHECK_EQ(FALSE, IsWindow(owned));
}

CONFORMANCE_CASE(Messages, DestroyWindowRefusesAnotherThreadsWindow) {
    std::atomic<HWND> others = nullptr;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        others = host::CreateLogWindow(WS_POPUP);
        host::PumpUntil([&] { return done.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return others.load() != nullptr; }));
    SetLastError(0xDEADBEEF);
    CHECK_EQ(FALSE, DestroyWindow(others));
    CHECK_EQ(ERROR_ACCESS_DENIED, GetLastError());
    CHECK(IsWindow(others));
    done = true;
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Messages, OwnedWindowOfAnotherThreadOutlivesItsOwner) {
    HWND owner = host::CreateLogWindow(WS_POPUP);
    std::atomic<HWND> owned = nullptr;
    std::atomic<int> ownedDestroyed = 0;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        owned = host::CreateLogWindow(
            WS_POPUP, 0, owner, 0, 0, 100, 100, TEXT("Owned"),
            [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_DESTROY) ++ownedDestroyed;
                return std::nullopt;
            });
        host::PumpUntil([&] { return done.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return owned.load() != nullptr; }));
    CHECK(DestroyWindow(owner));
    // A thread destroys only its own windows: the other thread's window stays.
    host::PumpFor(200);
    CHECK(IsWindow(owned));
    CHECK_EQ(0, ownedDestroyed.load());
    done = true;
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Messages, OwnedWindowOutlivesAnOwnerWhoseThreadEnds) {
    std::atomic<HWND> owner = nullptr;
    std::atomic<bool> ownedExists = false;
    HANDLE ownerThread = host::StartThread([&] {
        owner = host::CreateLogWindow(WS_POPUP);
        host::PumpUntil([&] { return ownedExists.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return owner.load() != nullptr; }));
    int ownedDestroyed = 0;
    HWND owned =
        host::CreateLogWindow(WS_POPUP, 0, owner, 0, 0, 100, 100, TEXT("Owned"),
                              [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                  if (message == WM_DESTROY) ++ownedDestroyed;
                                  return std::nullopt;
                              });
    REQUIRE(owned != nullptr);
    ownedExists = true;
    REQUIRE(host::JoinThread(ownerThread));
    // The owner went with its thread; the window of this thread stays.
    CHECK(host::PumpUntil([&] { return !IsWindow(owner); }));
    CHECK(IsWindow(owned));
    CHECK_EQ(0, ownedDestroyed);
}

// --- A window while it is destroyed -------------------------------------------------------

// Until WM_NCDESTROY has been handled the window is still a window, and while it handles
// WM_DESTROY the window search finds it: a second start looking for a first copy that is
// closing finds it. By WM_NCDESTROY it is out of the list of windows.
CONFORMANCE_CASE(Messages, AWindowBeingDestroyedIsStillAWindowAndFound) {
    struct Seen {
        UINT message;
        BOOL isWindow;
        HWND found;
    };
    std::vector<Seen> seen;
    HWND window = host::CreateLogWindow(
        WS_POPUP | WS_VISIBLE, 0, nullptr, 0, 0, 100, 100, TEXT("Closing"),
        [&](HWND self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_DESTROY || message == WM_NCDESTROY) {
                seen.push_back(Seen{message, IsWindow(self),
                                    FindWindowW(TEXT("ConformanceLog"), TEXT("Closing"))});
            }
            return std::nullopt;
        });
    REQUIRE(window != nullptr);
    CHECK(DestroyWindow(window));
    REQUIRE_EQ(2u, seen.size());
    for (const Seen& s : seen) {
        CHECK_EQ(TRUE, s.isWindow);
        CHECK_EQ(s.message == WM_DESTROY ? window : nullptr, s.found);
    }
    CHECK_EQ(FALSE, IsWindow(window));
    CHECK_EQ(nullptr, FindWindowW(TEXT("ConformanceLog"), TEXT("Closing")));
}

// --- Which messages a filter takes --------------------------------------------------------

CONFORMANCE_CASE(Messages, AWindowFilterTakesItsChildrensMessagesAndMinusOneTheThreads) {
    HWND parent = host::CreateLogWindow(WS_POPUP);
    HWND child = host::CreateLogWindow(WS_CHILD, 0, parent, 0, 0, 50, 50);
    HWND grandchild = host::CreateLogWindow(WS_CHILD, 0, child, 0, 0, 20, 20);
    HWND other = host::CreateLogWindow(WS_POPUP);
    REQUIRE(grandchild != nullptr && other != nullptr);
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    struct Case {
        HWND postedTo;  // null: to the thread
        HWND filter;
        bool taken;
    };
    const Case cases[] = {
        {parent, parent, true},      {child, parent, true},       {grandchild, parent, true},
        {grandchild, child, true},   {parent, child, false},      {other, parent, false},
        {nullptr, parent, false},    {nullptr, threadOnly, true}, {parent, threadOnly, false},
        {grandchild, nullptr, true}, {nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        constexpr UINT kMarked = WM_USER + 20;
        REQUIRE(PostMessageW(c.postedTo, kMarked, 1, 2));
        MSG msg = {};
        const BOOL taken = PeekMessageW(&msg, c.filter, kMarked, kMarked, PM_REMOVE);
        CHECK_EQ(c.taken ? TRUE : FALSE, taken);
        if (taken) CHECK_EQ(c.postedTo, msg.hwnd);
        // Whatever the filter left is still there.
        if (!taken) CHECK_EQ(TRUE, PeekMessageW(&msg, nullptr, kMarked, kMarked, PM_REMOVE));
    }
}

CONFORMANCE_CASE(Messages, AFilterNamingAGoneWindowFails) {
    HWND gone = host::CreateLogWindow(WS_POPUP);
    REQUIRE(gone != nullptr);
    DestroyWindow(gone);
    PostMessageW(nullptr, WM_USER + 21, 0, 0);
    MSG msg = {};
    SetLastError(0xDEAD);
    CHECK_EQ(FALSE, PeekMessageW(&msg, gone, 0, 0, PM_REMOVE));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    SetLastError(0xDEAD);
    CHECK_EQ(-1, GetMessageW(&msg, gone, 0, 0));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    // The thread's message is still there.
    CHECK_EQ(TRUE, PeekMessageW(&msg, nullptr, WM_USER + 21, WM_USER + 21, PM_REMOVE));
}

// DefWindowProcW keeps the window's text: its length, a copy of what fits with a terminator,
// and a new text that renames the window.
CONFORMANCE_CASE(Messages, DefWindowProcKeepsTheWindowText) {
    HWND window = host::CreateLogWindow(WS_POPUP, 0, nullptr, 0, 0, 100, 100, TEXT("Log title"));
    REQUIRE(window != nullptr);
    CHECK_EQ(9, SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    struct Copy {
        WPARAM capacity;
        LRESULT result;
        const char* text;  // what is written, without its terminator
        bool terminated;
    };
    const Copy copies[] = {
        {16, 9, "Log title", true}, {10, 9, "Log title", true}, {9, 8, "Log titl", true},
        {4, 3, "Log", true},        {1, 0, "", true},           {0, 0, "", false},
    };
    constexpr WCHAR kSentinel = 0xBEEF;
    for (const Copy& copy : copies) {
        WCHAR buffer[16];
        for (WCHAR& unit : buffer) unit = kSentinel;
        bool right = CHECK_EQ(copy.result, SendMessageW(window, WM_GETTEXT, copy.capacity,
                                                        reinterpret_cast<LPARAM>(buffer)));
        const std::size_t length = std::string(copy.text).size();
        for (std::size_t i = 0; i < length; ++i) {
            right &= CHECK_EQ(int{copy.text[i]}, static_cast<int>(buffer[i]));
        }
        std::size_t untouchedFrom = length;
        if (copy.terminated) {
            right &= CHECK_EQ(0, static_cast<int>(buffer[length]));
            ++untouchedFrom;
        }
        for (std::size_t i = untouchedFrom; i < 16; ++i) right &= CHECK(buffer[i] == kSentinel);
        if (!right) {
            conformance::Fail(__FILE__, __LINE__,
                              "(of capacity " + std::to_string(copy.capacity) + ")");
        }
    }
    CHECK_EQ(TRUE, SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("Renamed"))));
    CHECK_EQ(7, SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    CHECK_EQ(window, FindWindowW(nullptr, TEXT("renamed")));
    CHECK(FindWindowW(nullptr, TEXT("Log title")) == nullptr);
    // No text is the empty text.
    CHECK_EQ(TRUE, SendMessageW(window, WM_SETTEXT, 0, 0));
    CHECK_EQ(0, SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    WCHAR empty[2] = {kSentinel, kSentinel};
    CHECK_EQ(0, SendMessageW(window, WM_GETTEXT, 2, reinterpret_cast<LPARAM>(empty)));
    CHECK_EQ(0, static_cast<int>(empty[0]));
    DestroyWindow(window);
}
