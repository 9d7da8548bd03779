// The test host itself: keys from outside reach a window of the case, a flush sees them
// through, threads and second processes run and report back.
#include <atomic>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

HWND ShownLogWindow() {
    HWND window = host::CreateLogWindow(WS_VISIBLE | WS_POPUP, 0, nullptr, 0, 0, 100, 100);
    SetForegroundWindow(window);
    return window;
}

}  // namespace

CONFORMANCE_CASE(TestHost, KeysFromOutsideReachTheForegroundWindowInOrder) {
    HWND window = ShownLogWindow();
    REQUIRE(window != nullptr);
    REQUIRE(host::PumpUntil([&] { return GetForegroundWindow() == window; }));
    host::TapKey('7');
    host::PressKey(VK_LEFT);
    host::ReleaseKey(VK_LEFT);
    REQUIRE(host::FlushInput());
    std::vector<host::Received> keys = host::ReceivedOf(window, {WM_KEYDOWN, WM_KEYUP});
    REQUIRE_EQ(4u, keys.size());
    const UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP};
    const WPARAM codes[] = {'7', '7', VK_LEFT, VK_LEFT};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        CHECK_EQ(messages[i], keys[i].message);
        CHECK_EQ(codes[i], keys[i].wParam);
    }
    DestroyWindow(window);
}

CONFORMANCE_CASE(TestHost, ThreadRunsAndJoins) {
    std::atomic<DWORD> seen = 0;
    const DWORD self = GetCurrentThreadId();
    HANDLE thread = host::StartThread([&] { seen = GetCurrentThreadId(); });
    REQUIRE(thread != nullptr);
    REQUIRE(host::JoinThread(thread));
    CHECK(seen != 0);
    CHECK(seen != self);
}

CONFORMANCE_ROLE(ExitWith7) {
    return 7;
}

CONFORMANCE_CASE(TestHost, SecondProcessReportsItsExitCode) {
    host::Process process = host::StartProcess("ExitWith7");
    DWORD code = 0;
    REQUIRE(host::WaitProcess(process, host::kPatienceMs, &code));
    CHECK_EQ(7u, code);
}

// A second process has globals of its own: it registers the log class for itself although the
// case's process registered it before.
CONFORMANCE_ROLE(CreateALogWindow) {
    return host::CreateLogWindow(WS_POPUP) != nullptr ? 3 : 4;
}

CONFORMANCE_CASE(TestHost, SecondProcessHasGlobalsOfItsOwn) {
    REQUIRE(host::CreateLogWindow(WS_POPUP) != nullptr);
    host::Process process = host::StartProcess("CreateALogWindow");
    DWORD code = 0;
    REQUIRE(host::WaitProcess(process, host::kPatienceMs, &code));
    CHECK_EQ(3u, code);
}
