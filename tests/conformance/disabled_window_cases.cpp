// Disabled windows: the system passes over them when it chooses the next window to activate,
// and SetFocus refuses them and whatever lies in them; keys while the focus is nowhere go to
// the active window as system keys. An explicit activation still takes a disabled window.
#include <functional>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

HWND ShownWindow(HWND owner, int x) {
    HWND window = host::CreateLogWindow(WS_POPUP | WS_VISIBLE, 0, owner, x, x, 100, 100);
    host::PumpUntil([&] { return GetForegroundWindow() == window; });
    return window;
}

}  // namespace

// The window in front goes, the one behind it is disabled: the activation passes over it to
// the next one, also when the disabled window owns the one that went.
CONFORMANCE_CASE(Activation, TheSystemPassesOverADisabledWindow) {
    struct Case {
        const char* what;
        bool owned;
        std::function<void(HWND)> leave;
    };
    const Case cases[] = {
        {"destroyed", false, [](HWND window) { DestroyWindow(window); }},
        {"hidden", false, [](HWND window) { ShowWindow(window, SW_HIDE); }},
        {"destroyed, owned by the disabled window", true,
         [](HWND window) { DestroyWindow(window); }},
        {"hidden, owned by the disabled window", true,
         [](HWND window) { ShowWindow(window, SW_HIDE); }},
    };
    for (const Case& c : cases) {
        HWND back = ShownWindow(nullptr, 0);
        HWND disabled = ShownWindow(nullptr, 10);
        HWND front = ShownWindow(c.owned ? disabled : nullptr, 20);
        REQUIRE(back != nullptr && disabled != nullptr && front != nullptr);
        REQUIRE_EQ(front, GetForegroundWindow());
        EnableWindow(disabled, FALSE);
        c.leave(front);
        const bool passedOn = host::PumpUntil([&] { return GetForegroundWindow() == back; });
        if (!CHECK(passedOn)) conformance::Fail(__FILE__, __LINE__, c.what);
        CHECK_EQ(back, GetActiveWindow());
        CHECK_EQ(back, GetFocus());
        DestroyWindow(front);
        DestroyWindow(disabled);
        DestroyWindow(back);
    }
}

// Asked for by a program, the activation takes a disabled window too, with the focus, and the
// keys come to it.
CONFORMANCE_CASE(Activation, SetForegroundWindowTakesADisabledWindowToo) {
    HWND disabled = ShownWindow(nullptr, 0);
    HWND other = ShownWindow(nullptr, 10);
    REQUIRE(disabled != nullptr && other != nullptr);
    EnableWindow(disabled, FALSE);
    SetForegroundWindow(disabled);
    REQUIRE(host::PumpUntil([&] { return GetForegroundWindow() == disabled; }));
    CHECK_EQ(disabled, GetFocus());
    host::TapKey('7');
    CHECK(host::PumpUntil([&] { return host::MessagesOf(disabled, {WM_KEYUP}).size() >= 1; }));
    CHECK((host::MessagesOf(disabled, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) ==
           std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    DestroyWindow(other);
    DestroyWindow(disabled);
}

// SetFocus refuses a disabled window and a child of one: it gives null and the focus stays.
CONFORMANCE_CASE(Focus, SetFocusRefusesADisabledWindowAndWhatLiesInIt) {
    HWND focused = ShownWindow(nullptr, 0);
    HWND disabled =
        host::CreateLogWindow(WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, nullptr, 10, 10, 100, 100);
    HWND child = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, disabled, 0, 0, 20, 20);
    REQUIRE(focused != nullptr && disabled != nullptr && child != nullptr);
    const HWND refused[] = {disabled, child};
    for (HWND window : refused) {
        SetForegroundWindow(focused);
        REQUIRE(host::PumpUntil([&] { return GetForegroundWindow() == focused; }));
        SetFocus(focused);
        CHECK_EQ(nullptr, SetFocus(window));
        CHECK_EQ(focused, GetFocus());
    }
    DestroyWindow(disabled);
    DestroyWindow(focused);
}

// Disabling the focus window takes the focus from it: its keys come as system keys of the
// active window, which is still the disabled window.
CONFORMANCE_CASE(Focus, DisablingTheFocusWindowLeavesItOnlySystemKeys) {
    HWND window = ShownWindow(nullptr, 0);
    REQUIRE(window != nullptr);
    REQUIRE_EQ(window, GetFocus());
    EnableWindow(window, FALSE);
    CHECK_EQ(nullptr, GetFocus());
    CHECK_EQ(window, GetActiveWindow());
    host::TapKey('7');
    CHECK(host::PumpUntil([&] { return host::MessagesOf(window, {WM_SYSKEYUP}).size() >= 1; }));
    CHECK((host::MessagesOf(window, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) ==
           std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
    DestroyWindow(window);
}
