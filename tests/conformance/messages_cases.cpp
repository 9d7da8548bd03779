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
