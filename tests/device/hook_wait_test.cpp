// Waiting for a low-level hook's answer, as only the device shows it: a hook that does not
// answer within the device's 1000 ms is passed over and reported as `slow-hook` naming the
// slow hook's process (not the hooks waiting for it), and hook procedures run without the
// device lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/text/event_names.h"
#include "support/device_hooks.h"
#include "support/device_test.h"

namespace {

using quorvel_test::EventsOf;
using quorvel_test::HookFunctions;
using quorvel_test::KeysOf;
using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;

using HookWaitTest = quorvel_test::DeviceTest;

constexpr std::int64_t kHookTimeoutMs = 1000;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateShownWindow(LPCWSTR className) {
    RegisterTestClass(className, PlainProc);
    HWND window =
        CreateWindowExW(0, className, className, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

void RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
}

// A thread that has never retrieved messages counts as not responding, and its hook is passed
// over at once: a hook's thread retrieves once before the test presses a key.
void RetrieveOnce() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

bool HasKey(const sim::Driver& device, std::uintptr_t hwnd, const std::string& key) {
    std::size_t seen = 0;
    for (const std::string& each : KeysOf(device, hwnd, &seen)) {
        if (each == key) return true;
    }
    return false;
}

// What the hook procedures of a test saw, from whichever thread they ran on.
struct HookLog {
    std::mutex mutex;
    std::vector<std::string> calls;

    void Add(WPARAM wParam, LPARAM lParam) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        std::lock_guard lock(mutex);
        calls.push_back(std::string(1, static_cast<char>(key->vkCode)) +
                        (wParam == WM_KEYDOWN ? " down" : " up"));
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// --- A hook thread that does not pump --------------------------------------------------

HookLog* idleLog = nullptr;
CallNextHookExFunc idleNext = nullptr;
std::atomic<bool> idleInstalled = false;
std::atomic<bool> idlePumps = false;

LRESULT CALLBACK LoggingHook(int code, WPARAM wParam, LPARAM lParam) {
    idleLog->Add(wParam, lParam);
    return idleNext(nullptr, code, wParam, lParam);
}

DWORD WINAPI LateHookThread(LPVOID) {
    HookFunctions::Load().Install(LoggingHook);
    RetrieveOnce();
    idleInstalled = true;
    while (!idlePumps) Sleep(2);  // busy elsewhere for a moment: not retrieving messages
    RunMessageLoop();
    return 0;
}

TEST_F(HookWaitTest, HookWhoseThreadDoesNotPumpIsPassedOverReportedAndKeepsItsPlace) {
    HookLog log;
    idleLog = &log;
    std::uint32_t pid = device_.StartInProgram([&] {
        idleNext = HookFunctions::Load().next;
        CreateShownWindow(u"Receiver");
        CreateThread(nullptr, 0, LateHookThread, nullptr, 0, nullptr);
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return idleInstalled.load(); }, kPatience));
    std::optional<sim::WindowInfo> receiver = device_.FindWindow("Receiver");
    ASSERT_TRUE(receiver.has_value());

    const std::uint32_t pressed = device_.Now();
    device_.Press('1');
    ASSERT_TRUE(
        device_.WaitUntil([&] { return HasKey(device_, receiver->hwnd, "down 49"); }, kPatience));
    EXPECT_GE(static_cast<std::int64_t>(device_.Now() - pressed), kHookTimeoutMs);
    std::vector<sim::DeviceEvent> slow = EventsOf(device_, sim::events::kSlowHook, pid);
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_GE(slow[0].Int("ms"), kHookTimeoutMs);

    // The call it missed is never made; the hook stays in the chain.
    idlePumps = true;
    device_.Release('1');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{"1 up"}));
    EXPECT_TRUE(HasKey(device_, receiver->hwnd, "up 49"));
    EXPECT_EQ(EventsOf(device_, sim::events::kSlowHook, pid).size(), 1u);
    device_.Shutdown();
    idleLog = nullptr;
}

// --- Only the slow hook is reported ----------------------------------------------------

// The first hook installed (last called) takes longer than the timeout; the hook installed
// after it, in another process, waits for its answer through CallNextHookEx.
std::atomic<LRESULT> nextAnswer = -1;
CallNextHookExFunc slowNext = nullptr;
CallNextHookExFunc waitingNext = nullptr;

LRESULT CALLBACK SlowHook(int code, WPARAM wParam, LPARAM lParam) {
    if (wParam == WM_KEYDOWN) Sleep(1500);
    return slowNext(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WaitingHook(int code, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = waitingNext(nullptr, code, wParam, lParam);
    if (wParam == WM_KEYDOWN) nextAnswer = answer;
    return answer;
}

TEST_F(HookWaitTest, OnlyTheHookThatIsSlowIsReportedNotTheHooksWaitingForIt) {
    std::atomic<int> installed = 0;
    std::uint32_t slowPid = device_.StartInProgram([&] {
        HookFunctions hooks = HookFunctions::Load();
        slowNext = hooks.next;
        hooks.Install(SlowHook);
        installed = 1;
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return installed == 1; }, kPatience));
    std::uint32_t waitingPid = device_.StartInProgram([&] {
        HookFunctions hooks = HookFunctions::Load();
        waitingNext = hooks.next;
        CreateShownWindow(u"Receiver");
        hooks.Install(WaitingHook);
        installed = 2;
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return installed == 2; }, kPatience));
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::optional<sim::WindowInfo> receiver = device_.FindWindow("Receiver");
    ASSERT_TRUE(receiver.has_value());

    device_.Tap('1');
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_EQ(nextAnswer.load(), 0) << "CallNextHookEx answers 0 for a hook passed over";
    std::size_t seen = 0;
    EXPECT_EQ(KeysOf(device_, receiver->hwnd, &seen),
              (std::vector<std::string>{"down 49", "up 49"}));
    EXPECT_EQ(EventsOf(device_, sim::events::kSlowHook, slowPid).size(), 1u);
    EXPECT_TRUE(EventsOf(device_, sim::events::kSlowHook, waitingPid).empty());
    EXPECT_EQ(device_.Events(sim::events::kSlowHook).size(), 1u);
    device_.Shutdown();
}

// --- The device lock -------------------------------------------------------------------

std::atomic<bool> inHook = false;
std::atomic<bool> lookedAtDevice = false;
std::atomic<bool> sawLook = false;
CallNextHookExFunc lockNext = nullptr;

// Waits, inside the hook call, until the test has looked at the device from outside: the
// device stands still for the test while the hook's thread sleeps in its hook.
LRESULT CALLBACK WaitingForTheTestHook(int code, WPARAM wParam, LPARAM lParam) {
    if (wParam == WM_KEYDOWN) {
        inHook = true;
        const DWORD start = GetTickCount();
        while (!lookedAtDevice && GetTickCount() - start < 3000) Sleep(1);
        sawLook = lookedAtDevice.load();
    }
    return lockNext(nullptr, code, wParam, lParam);
}

TEST_F(HookWaitTest, HookProceduresRunWithoutTheDeviceLock) {
    std::atomic<bool> installed = false;
    device_.StartInProgram([&] {
        HookFunctions hooks = HookFunctions::Load();
        lockNext = hooks.next;
        CreateShownWindow(u"Receiver");
        hooks.Install(WaitingForTheTestHook);
        RetrieveOnce();
        installed = true;
        RunMessageLoop();
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return installed.load(); }, kPatience));
    device_.Press('1');
    ASSERT_TRUE(device_.WaitUntil([&] { return inHook.load(); }, kPatience));
    // Both take the device lock.
    EXPECT_TRUE(device_.FindWindow("Receiver").has_value());
    EXPECT_FALSE(device_.Events(sim::events::kProcessStart).empty());
    lookedAtDevice = true;
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    EXPECT_TRUE(sawLook);
    device_.Shutdown();
}

}  // namespace
