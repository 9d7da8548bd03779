// The low-level keyboard hook chain: where and in what order hook procedures run, what their
// answers do, keystrokes made with keybd_event inside and outside hook calls, hooks that do not
// answer, hooks whose thread or process has ended, and changes to the chain during a call.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

// A thread that has never retrieved messages counts as not responding, and its hook is
// passed over at once: threads whose hooks a case relies on retrieve once before it goes on.
void RetrieveOnce() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// --- Hooks that note their calls -----------------------------------------------------------

std::string KeyName(DWORD vk) {
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk == VK_PRIOR) return "PRIOR";
    return std::to_string(vk);
}

// What the hook procedures of a case saw ("B 1 down"), and other steps the case notes, in
// order, from whichever thread.
std::mutex notesMutex;
std::vector<std::string> notes;

void Note(const std::string& note) {
    std::lock_guard lock(notesMutex);
    notes.push_back(note);
}

std::vector<std::string> TakeNotes() {
    std::lock_guard lock(notesMutex);
    return std::exchange(notes, {});
}

bool Noted(const std::string& note) {
    std::lock_guard lock(notesMutex);
    for (const std::string& each : notes) {
        if (each == note) return true;
    }
    return false;
}

// A hook's behaviour: given the key and whether it is a press, an answer that ends the call,
// or nothing to go on down the chain and answer what the rest of the chain answers.
using Action = std::function<std::optional<LRESULT>(const KBDLLHOOKSTRUCT& key, bool down)>;

struct Hook {
    const char* name = "";
    Action action;
    std::atomic<HHOOK> handle = nullptr;
    std::atomic<DWORD> thread = 0;  // the thread its procedure last ran on
};

constexpr int kHooks = 3;
Hook hooks[kHooks];
thread_local int depth = 0;  // hook calls running on this thread, nested

template <int N>
LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    Hook& hook = hooks[N];
    // The test host's flush goes through every hook unseen.
    if (code != HC_ACTION || key.vkCode == host::kMarkerKey) {
        return CallNextHookEx(hook.handle, code, wParam, lParam);
    }
    const bool down = wParam == WM_KEYDOWN;
    Note(std::string(hook.name) + " " + KeyName(key.vkCode) + (down ? " down" : " up"));
    hook.thread = GetCurrentThreadId();
    ++depth;
    std::optional<LRESULT> answer;
    if (hook.action) answer = hook.action(key, down);
    if (!answer) answer = CallNextHookEx(hook.handle, code, wParam, lParam);
    --depth;
    return *answer;
}

const HOOKPROC kHookProcs[kHooks] = {HookProc<0>, HookProc<1>, HookProc<2>};

// Installs hook `slot` on the calling thread; later installed, earlier called.
HHOOK Install(int slot, const char* name, Action action = nullptr) {
    hooks[slot].name = name;
    hooks[slot].action = std::move(action);
    HHOOK handle =
        SetWindowsHookExW(WH_KEYBOARD_LL, kHookProcs[slot], GetModuleHandleW(nullptr), 0);
    hooks[slot].handle = handle;
    return handle;
}

// --- Windows --------------------------------------------------------------------------------

HWND ForegroundLogWindow() {
    HWND window = host::CreateLogWindow(WS_VISIBLE | WS_POPUP, 0, nullptr, 0, 0, 100, 100);
    SetForegroundWindow(window);
    host::PumpUntil([&] { return GetForegroundWindow() == window; });
    return window;
}

// The keys the window received, as "1 down".
std::vector<std::string> KeysOf(HWND window) {
    std::vector<std::string> keys;
    for (const host::Received& received : host::ReceivedOf(window, {WM_KEYDOWN, WM_KEYUP})) {
        keys.push_back(KeyName(static_cast<DWORD>(received.wParam)) +
                       (received.message == WM_KEYDOWN ? " down" : " up"));
    }
    return keys;
}

bool Received(HWND window, const std::string& key) {
    for (const std::string& each : KeysOf(window)) {
        if (each == key) return true;
    }
    return false;
}

using Strings = std::vector<std::string>;

// A message that the cases' helper windows answer.
constexpr UINT kAsk = WM_USER + 1;

// The calls or keys `actual` are `expected`, in order; `what` names them in a failure.
void CheckStrings(const Strings& expected, const Strings& actual, const std::string& what,
                  std::source_location where = std::source_location::current()) {
    std::string shown;
    for (const std::string& each : actual) shown += (shown.empty() ? "" : ", ") + each;
    std::string wanted;
    for (const std::string& each : expected) wanted += (wanted.empty() ? "" : ", ") + each;
    if (expected != actual) {
        conformance::Fail(where.file_name(), static_cast<int>(where.line()),
                          what + " are {" + shown + "}, expected {" + wanted + "}");
    }
}

}  // namespace

// --- The hook functions --------------------------------------------------------------------

CONFORMANCE_CASE(HookChain, HookFunctionsRefuseWhatTheyCannotDo) {
    constexpr DWORD kUntouched = 0xDEADBEEF;
    struct Row {
        const char* what;
        HOOKPROC proc;
        DWORD threadId;
        DWORD error;
    };
    const Row refused[] = {
        {"no procedure", nullptr, 0, ERROR_INVALID_FILTER_PROC},
        {"a thread's low-level hook", kHookProcs[0], GetCurrentThreadId(), ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : refused) {
        SetLastError(kUntouched);
        HHOOK hook =
            SetWindowsHookExW(WH_KEYBOARD_LL, row.proc, GetModuleHandleW(nullptr), row.threadId);
        if (!CHECK(hook == nullptr)) UnhookWindowsHookEx(hook);
        if (GetLastError() != row.error) {
            conformance::Fail(__FILE__, __LINE__,
                              std::string(row.what) + ": error " + std::to_string(GetLastError()));
        }
    }

    HHOOK hook = Install(0, "H");
    REQUIRE(hook != nullptr);
    SetLastError(kUntouched);
    CHECK_EQ(TRUE, UnhookWindowsHookEx(hook));
    CHECK_EQ(kUntouched, GetLastError());
    CHECK_EQ(FALSE, UnhookWindowsHookEx(hook));
    CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE), GetLastError());
    SetLastError(kUntouched);
    CHECK_EQ(FALSE, UnhookWindowsHookEx(nullptr));
    CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // Outside a hook call there is no chain to go on with.
    KBDLLHOOKSTRUCT key = {};
    key.vkCode = '1';
    SetLastError(kUntouched);
    CHECK_EQ(0, CallNextHookEx(nullptr, HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key)));
    CHECK_EQ(kUntouched, GetLastError());
}

// --- The chain ------------------------------------------------------------------------------

CONFORMANCE_CASE(HookChain, ProceduresRunOnTheInstallingThreadLatestInstalledFirst) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    std::atomic<bool> installed = false;
    std::atomic<bool> done = false;
    std::atomic<DWORD> otherThread = 0;
    HANDLE other = host::StartThread([&] {
        otherThread = GetCurrentThreadId();
        Install(0, "A");
        RetrieveOnce();
        installed = true;
        host::PumpUntil([&] { return done.load(); });
        UnhookWindowsHookEx(hooks[0].handle);
    });
    REQUIRE(host::PumpUntil([&] { return installed.load(); }));
    REQUIRE(hooks[0].handle != nullptr);
    REQUIRE(Install(1, "B") != nullptr);

    host::TapKey('1');
    CHECK(host::FlushInput());
    CheckStrings({"B 1 down", "A 1 down", "B 1 up", "A 1 up"}, TakeNotes(), "hook calls");
    CHECK_EQ(otherThread.load(), hooks[0].thread.load());
    CHECK_EQ(GetCurrentThreadId(), hooks[1].thread.load());
    CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received");
    done = true;
    CHECK(host::JoinThread(other));
    CHECK(UnhookWindowsHookEx(hooks[1].handle));
}

CONFORMANCE_CASE(HookChain, NonzeroAnswerConsumesTheEventAndEndsTheChain) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    // A, installed first, consumes the press of 3; B consumes the press of 2 and notes what
    // the rest of the chain answered for other presses.
    REQUIRE(Install(0, "A", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if (down && key.vkCode == '3') return 1;
                return std::nullopt;
            }) != nullptr);
    REQUIRE(Install(1, "B", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if (!down) return std::nullopt;
                if (key.vkCode == '2') return 1;
                LRESULT next = CallNextHookEx(hooks[1].handle, HC_ACTION, WM_KEYDOWN,
                                              reinterpret_cast<LPARAM>(&key));
                Note("B got " + std::to_string(next));
                return next;
            }) != nullptr);

    struct Row {
        BYTE vk;
        Strings calls;
        Strings keys;
    };
    const Row rows[] = {
        {'1', {"B 1 down", "A 1 down", "B got 0", "B 1 up", "A 1 up"}, {"1 down", "1 up"}},
        {'2', {"B 2 down", "B 2 up", "A 2 up"}, {"2 up"}},
        {'3', {"B 3 down", "A 3 down", "B got 1", "B 3 up", "A 3 up"}, {"3 up"}},
    };
    for (const Row& row : rows) {
        host::ClearLog();
        host::TapKey(row.vk);
        CHECK(host::FlushInput());
        CheckStrings(row.calls, TakeNotes(), "hook calls for " + KeyName(row.vk));
        CheckStrings(row.keys, KeysOf(window), "keys received for " + KeyName(row.vk));
    }
    UnhookWindowsHookEx(hooks[1].handle);
    UnhookWindowsHookEx(hooks[0].handle);
}

// --- keybd_event --------------------------------------------------------------------------

// The keypad's 2 turned into page up inside the hook: the keystroke made there goes through
// the chain at once (the hook is re-entered) and reaches the window before keybd_event
// returns, so before the release of 2, which came after the press; keys already delivered
// stay ahead of it.
CONFORMANCE_CASE(HookChain, KeystrokeMadeInsideAHookReachesTheWindowBeforeTheEventsAfterIt) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    REQUIRE(Install(0, "H", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if ((key.flags & LLKHF_INJECTED) != 0 && key.vkCode == VK_PRIOR) {
                    Note("injected at depth " + std::to_string(depth));
                }
                if (!down || key.vkCode != '2') return std::nullopt;
                keybd_event(VK_PRIOR, 0, 0, 0);
                Note("PRIOR down made");
                keybd_event(VK_PRIOR, 0, KEYEVENTF_KEYUP, 0);
                Note("PRIOR up made");
                return 1;
            }) != nullptr);

    host::TapKey('1');
    host::TapKey('2');
    CHECK(host::FlushInput());
    CheckStrings(
        {"H 1 down", "H 1 up", "H 2 down", "H PRIOR down", "injected at depth 2", "PRIOR down made",
         "H PRIOR up", "injected at depth 2", "PRIOR up made", "H 2 up"},
        TakeNotes(), "hook calls");
    CheckStrings({"1 down", "1 up", "PRIOR down", "PRIOR up", "2 up"}, KeysOf(window),
                 "keys received");
    UnhookWindowsHookEx(hooks[0].handle);
}

// A keystroke made while the hook waits in SendMessageW, by the thread it sends to, goes
// through the hook at once in that wait, and reaches the window before the event the hook is
// handling.
CONFORMANCE_CASE(HookChain, KeystrokeMadeByAnotherThreadDuringAHookCallReentersTheHook) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    std::atomic<HWND> helper = nullptr;
    std::atomic<bool> done = false;
    HANDLE other = host::StartThread([&] {
        helper = host::CreateLogWindow(0, 0, nullptr, 0, 0, 10, 10, TEXT("Helper"),
                                       [](HWND, UINT message, WPARAM, LPARAM) {
                                           if (message != kAsk) return std::optional<LRESULT>();
                                           keybd_event('5', 0, 0, 0);
                                           Note("5 down made");
                                           keybd_event('5', 0, KEYEVENTF_KEYUP, 0);
                                           return std::optional<LRESULT>(7);
                                       });
        host::PumpUntil([&] { return done.load(); });
        DestroyWindow(helper);
    });
    REQUIRE(host::PumpUntil([&] { return helper.load() != nullptr; }));
    REQUIRE(Install(0, "H", [&](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if (down && key.vkCode == '1') {
                    Note("sent, answer " + std::to_string(SendMessageW(helper, kAsk, 0, 0)));
                }
                return std::nullopt;
            }) != nullptr);

    host::TapKey('1');
    CHECK(host::FlushInput());
    CheckStrings({"H 1 down", "H 5 down", "5 down made", "H 5 up", "sent, answer 7", "H 1 up"},
                 TakeNotes(), "hook calls");
    CheckStrings({"5 down", "5 up", "1 down", "1 up"}, KeysOf(window), "keys received");
    done = true;
    CHECK(host::JoinThread(other));
    UnhookWindowsHookEx(hooks[0].handle);
}

// A keystroke made by another thread while the hook waits for that thread without retrieving
// messages cannot re-enter the hook: it waits for the hook timeout, is passed over and
// reaches the window; the hook never sees it.
CONFORMANCE_CASE(HookChain, KeystrokeMadeByAnotherThreadWhileTheHookDoesNotPumpIsPassedOver) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    static std::atomic<DWORD> tookMs = 0;
    static std::atomic<bool> made = false;
    REQUIRE(Install(0, "H", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if (!down || key.vkCode != '1') return std::nullopt;
                HANDLE other = CreateThread(
                    nullptr, 0,
                    [](LPVOID) -> DWORD {
                        const DWORD started = GetTickCount();
                        keybd_event('5', 0, 0, 0);
                        tookMs = GetTickCount() - started;
                        Note("5 down made");
                        keybd_event('5', 0, KEYEVENTF_KEYUP, 0);
                        made = true;
                        return 0;
                    },
                    nullptr, 0, nullptr);
                while (!made) Sleep(10);
                CloseHandle(other);
                return std::nullopt;
            }) != nullptr);

    host::PressKey('1');
    CHECK(host::PumpUntil([&] { return Noted("5 down made") && Received(window, "5 up"); },
                          3 * host::kPatienceMs));
    CHECK(tookMs.load() >= 900);
    host::ReleaseKey('1');
    CHECK(host::FlushInput());
    CheckStrings({"H 1 down", "5 down made", "H 1 up"}, TakeNotes(), "hook calls");
    for (const char* key : {"1 down", "5 down", "5 up", "1 up"}) {
        if (!Received(window, key)) conformance::Fail(__FILE__, __LINE__, key);
    }
    UnhookWindowsHookEx(hooks[0].handle);
}

// Outside every hook call too, keybd_event returns only once the hook has seen the event:
// made by another thread while the hook's thread pumps, or by the hook's own thread.
CONFORMANCE_CASE(HookChain, KeybdEventReturnsAfterTheHookSawTheEvent) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    REQUIRE(Install(0, "H") != nullptr);

    std::atomic<bool> seenByThen = false;
    HANDLE other = host::StartThread([&] {
        keybd_event('6', 0, 0, 0);
        seenByThen = Noted("H 6 down");
        keybd_event('6', 0, KEYEVENTF_KEYUP, 0);
    });
    CHECK(host::JoinThread(other));
    CHECK(seenByThen.load());

    keybd_event('7', 0, 0, 0);
    CHECK(Noted("H 7 down"));
    keybd_event('7', 0, KEYEVENTF_KEYUP, 0);
    CHECK(Noted("H 7 up"));
    CHECK(host::FlushInput());
    CheckStrings({"H 6 down", "H 6 up", "H 7 down", "H 7 up"}, TakeNotes(), "hook calls");
    CheckStrings({"6 down", "6 up", "7 down", "7 up"}, KeysOf(window), "keys received");
    UnhookWindowsHookEx(hooks[0].handle);
}

// --- Hooks that do not answer ---------------------------------------------------------------

// A hook whose thread is busy elsewhere, not retrieving messages, is passed over once the
// hook timeout has passed (1000 ms on the device, at most that on Windows, 2000 ms on Wine):
// the event reaches the window, the call is never made, and the hook keeps its place. A
// thread that has not retrieved messages for more than 5 s, or never has, is not responding:
// its hook is passed over at once.
CONFORMANCE_CASE(HookChain, HookWhoseThreadDoesNotRetrieveMessagesIsPassedOver) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    struct Row {
        const char* what;
        bool retrievedFirst;
        DWORD busyForMs;  // before the key comes
        std::function<void(const std::atomic<bool>& until)> busy;
        bool waited;  // whether the event waited for the timeout
    };
    auto sleeping = [](const std::atomic<bool>& until) {
        while (!until) Sleep(10);
    };
    // It reads the clock as it computes: the device's one processor changes hands only at
    // platform calls, and a loop without any would hold it for good (the device's watchdog
    // ends such a run), where the phone would preempt it.
    auto computing = [](const std::atomic<bool>& until) {
        while (!until) GetTickCount();
    };
    const Row rows[] = {
        {"sleeping", true, 0, sleeping, true},
        {"computing", true, 0, computing, true},
        {"never retrieved messages", false, 0, sleeping, false},
        {"busy for more than 5 s", true, 5300, sleeping, false},
    };
    for (const Row& row : rows) {
        const std::string what = std::string(" (") + row.what + ")";
        host::ClearLog();
        std::atomic<bool> installed = false;
        std::atomic<bool> pump = false;
        std::atomic<bool> pumping = false;
        std::atomic<bool> done = false;
        std::atomic<DWORD> busySince = 0;
        HANDLE other = host::StartThread([&] {
            Install(0, "H");
            if (row.retrievedFirst) {
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            }
            busySince = GetTickCount();
            installed = true;
            row.busy(pump);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            pumping = true;
            host::PumpUntil([&] { return done.load(); });
            UnhookWindowsHookEx(hooks[0].handle);
        });
        REQUIRE(host::PumpUntil([&] { return installed.load(); }));
        REQUIRE(host::PumpUntil([&] { return GetTickCount() - busySince >= row.busyForMs; },
                                row.busyForMs + host::kPatienceMs));
        const DWORD pressed = GetTickCount();
        host::PressKey('1');
        CHECK(host::PumpUntil([&] { return Received(window, "1 down"); }));
        const DWORD took = GetTickCount() - pressed;
        if (row.waited) {
            CHECK(took >= 900);
        } else {
            CHECK(took < 900);
        }
        pump = true;
        REQUIRE(host::PumpUntil([&] { return pumping.load(); }));
        host::ReleaseKey('1');
        CHECK(host::FlushInput());
        CheckStrings({"H 1 up"}, TakeNotes(), "hook calls" + what);
        CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received" + what);
        done = true;
        CHECK(host::JoinThread(other));
    }
}

// A hook that takes longer than the timeout inside its call is passed over: the hook before
// it gets 0 from CallNextHookEx and the event goes on while the slow hook still runs.
CONFORMANCE_CASE(HookChain, SlowHookIsPassedOverAndTheChainGoesOn) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    std::atomic<bool> installed = false;
    std::atomic<bool> done = false;
    HANDLE other = host::StartThread([&] {
        Install(0, "A", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
            if (!down || key.vkCode != '1') return std::nullopt;
            Sleep(3000);
            Note("A woke");
            return 1;
        });
        RetrieveOnce();
        installed = true;
        host::PumpUntil([&] { return done.load(); });
        UnhookWindowsHookEx(hooks[0].handle);
    });
    REQUIRE(host::PumpUntil([&] { return installed.load(); }));
    REQUIRE(Install(1, "B", [](const KBDLLHOOKSTRUCT& key, bool down) -> std::optional<LRESULT> {
                if (!down) return std::nullopt;
                LRESULT next = CallNextHookEx(hooks[1].handle, HC_ACTION, WM_KEYDOWN,
                                              reinterpret_cast<LPARAM>(&key));
                Note("B got " + std::to_string(next));
                return next;
            }) != nullptr);

    host::PressKey('1');
    CHECK(host::PumpUntil([&] { return Received(window, "1 down"); }));
    CheckStrings({"B 1 down", "A 1 down", "B got 0"}, TakeNotes(), "hook calls");
    CHECK(host::PumpUntil([&] { return Noted("A woke"); }));
    host::ReleaseKey('1');
    CHECK(host::FlushInput());
    CheckStrings({"A woke", "B 1 up", "A 1 up"}, TakeNotes(), "hook calls after");
    CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received");
    UnhookWindowsHookEx(hooks[1].handle);
    done = true;
    CHECK(host::JoinThread(other));
}

// --- Hooks left behind ---------------------------------------------------------------------

// A hook whose thread has ended stays in the chain until it is removed: the event passes it
// at once to the window, and the hooks after it do not see the event (as Wine does).
CONFORMANCE_CASE(HookChain, HookLeftByAnEndedThreadEndsTheChainUntilRemoved) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    REQUIRE(Install(0, "A") != nullptr);
    HANDLE other = host::StartThread([] { Install(1, "B"); });
    REQUIRE(host::JoinThread(other));
    REQUIRE(hooks[1].handle != nullptr);

    // At once: not after the hook timeout.
    const DWORD tapped = GetTickCount();
    host::TapKey('1');
    CHECK(host::FlushInput());
    CHECK(GetTickCount() - tapped < 900);
    CheckStrings({}, TakeNotes(), "hook calls with the ended thread's hook");
    CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received");

    CHECK(UnhookWindowsHookEx(hooks[1].handle));
    host::ClearLog();
    host::TapKey('2');
    CHECK(host::FlushInput());
    CheckStrings({"A 2 down", "A 2 up"}, TakeNotes(), "hook calls once it is removed");
    CheckStrings({"2 down", "2 up"}, KeysOf(window), "keys received once it is removed");
    UnhookWindowsHookEx(hooks[0].handle);
}

CONFORMANCE_ROLE(InstallHookAndEnd) {
    return Install(0, "gone") != nullptr ? 0 : 1;
}

// The same for a hook whose process has ended without removing it.
CONFORMANCE_CASE(HookChain, HookLeftByAnEndedProcessEndsTheChain) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    REQUIRE(Install(0, "A") != nullptr);
    DWORD code = 1;
    REQUIRE(host::WaitProcess(host::StartProcess("InstallHookAndEnd"), host::kPatienceMs, &code));
    REQUIRE_EQ(0u, code);

    const DWORD tapped = GetTickCount();
    host::TapKey('1');
    CHECK(host::FlushInput());
    CHECK(GetTickCount() - tapped < 900);
    CheckStrings({}, TakeNotes(), "hook calls");
    CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received");
    UnhookWindowsHookEx(hooks[0].handle);
}

// --- Changes to the chain during a call ----------------------------------------------------

// B, called first, changes the chain while it handles the press of 1, then goes on with
// CallNextHookEx: the chain of an event is the one that stood when the event came, less the
// hooks removed since.
CONFORMANCE_CASE(HookChain, ChangesDuringACallApplyToLaterEvents) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    struct Row {
        const char* what;
        std::function<void()> change;
        Strings calls;
        Strings keys = {"1 down", "1 up"};
    };
    const Row rows[] = {
        {"B removes itself: the event still goes on to A",
         [] { Note(UnhookWindowsHookEx(hooks[1].handle) ? "removed" : "not removed"); },
         {"B 1 down", "removed", "A 1 down", "A 1 up"}},
        {"B removes A, which no longer gets the event",
         [] { Note(UnhookWindowsHookEx(hooks[0].handle) ? "removed" : "not removed"); },
         {"B 1 down", "removed", "B 1 up"}},
        {"B installs N, which gets only the later events",
         [] { Install(2, "N"); },
         {"B 1 down", "A 1 down", "N 1 up", "B 1 up", "A 1 up"}},
        {"B installs N, which gets the keystroke B makes next",
         [] {
             Install(2, "N");
             keybd_event('9', 0, 0, 0);
             keybd_event('9', 0, KEYEVENTF_KEYUP, 0);
         },
         {"B 1 down", "N 9 down", "B 9 down", "A 9 down", "N 9 up", "B 9 up", "A 9 up", "A 1 down",
          "N 1 up", "B 1 up", "A 1 up"},
         {"9 down", "9 up", "1 down", "1 up"}},
    };
    for (const Row& row : rows) {
        host::ClearLog();
        REQUIRE(Install(0, "A") != nullptr);
        const std::function<void()>& change = row.change;
        REQUIRE(Install(1, "B", [&change](const KBDLLHOOKSTRUCT& key, bool down) {
                    if (down && key.vkCode == '1') change();
                    return std::optional<LRESULT>();
                }) != nullptr);
        host::TapKey('1');
        CHECK(host::FlushInput());
        CheckStrings(row.calls, TakeNotes(), std::string("hook calls: ") + row.what);
        CheckStrings(row.keys, KeysOf(window), std::string("keys received: ") + row.what);
        for (Hook& hook : hooks) {
            if (hook.handle != nullptr) UnhookWindowsHookEx(hook.handle);
            hook.handle = nullptr;
        }
    }
}

// --- Windows of a hook procedure -------------------------------------------------------------

// A window created inside a hook procedure is one of the hook's thread: messages sent to it
// from another thread are handled there.
CONFORMANCE_CASE(HookChain, WindowCreatedInsideAHookProcedureBelongsToTheHooksThread) {
    HWND window = ForegroundLogWindow();
    REQUIRE(GetForegroundWindow() == window);
    static std::atomic<HWND> created = nullptr;
    REQUIRE(Install(0, "H", [](const KBDLLHOOKSTRUCT& key, bool down) {
                if (down && key.vkCode == '1' && created == nullptr) {
                    created = host::CreateLogWindow(
                        0, 0, nullptr, 0, 0, 10, 10, TEXT("Made in a hook"),
                        [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                            if (message != kAsk) return std::nullopt;
                            return static_cast<LRESULT>(GetCurrentThreadId());
                        });
                }
                return std::optional<LRESULT>();
            }) != nullptr);
    host::TapKey('1');
    CHECK(host::FlushInput());
    REQUIRE(created.load() != nullptr);

    std::atomic<LRESULT> answer = 0;
    HANDLE other = host::StartThread([&] { answer = SendMessageW(created, kAsk, 0, 0); });
    CHECK(host::JoinThread(other));
    CHECK_EQ(static_cast<LRESULT>(GetCurrentThreadId()), answer.load());
    CHECK(DestroyWindow(created));
    CheckStrings({"1 down", "1 up"}, KeysOf(window), "keys received");
    UnhookWindowsHookEx(hooks[0].handle);
}
