// The keyboard hook on the simulated device: what the hook procedure costs for a key it
// passes on, beside a bare CallNextHookEx on the same chain (the target is at most 3 times),
// and heap allocations per event: the program's decision makes none; the device's platform
// calls around it make their own (the bare call's count is one such call's: the procedure
// makes three, two GetForegroundWindow and the CallNextHookEx).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "bench_device.h"
#include "keys/keyboard_hook.h"
#include "keys/navigation_key_map.h"
#include "sim/driver/driver.h"
#include "sim/platform/device_platform.h"

// Every allocation of this host process, counted on the thread that makes it; not under a
// sanitizer, which keeps allocation to itself. GCC takes the replacement's own free() for a
// mismatch.
namespace {
thread_local std::int64_t allocations = 0;
}  // namespace
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QUORVEL_COUNTS_ALLOCATIONS 1
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

void CountAllocations(benchmark::State& state, std::int64_t before) {
#if defined(QUORVEL_COUNTS_ALLOCATIONS)
    state.counters["allocs_per_event"] = benchmark::Counter(
        static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
#else
    (void)state;
    (void)before;
#endif
}

namespace {

HHOOK benchHook = nullptr;

LRESULT CALLBACK PassEverything(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(benchHook, code, wParam, lParam);
}

// Runs `body` on a device thread of the program's image that has the program's hook
// functions looked up, as Enable leaves them, and a hook of its own installed.
template <typename Body>
void OnDevice(const char* what, Body body) {
    RunOnDevice(what, [&] {
        HMODULE coredll = LoadLibraryW(TEXT("coredll.dll"));
        callNextHookFunc = reinterpret_cast<CallNextHookExFunc>(
            reinterpret_cast<void (*)()>(GetProcAddressW(coredll, TEXT("CallNextHookEx"))));
        benchHook = SetWindowsHookExW(WH_KEYBOARD_LL, PassEverything, nullptr, 0);
        keyboardHook = benchHook;
        body();
        UnhookWindowsHookEx(benchHook);
        return 0;
    });
}

KBDLLHOOKSTRUCT KeyRecord(DWORD vk) {
    KBDLLHOOKSTRUCT record = {};
    record.vkCode = vk;
    return record;
}

// A key the map passes on, 'A', through the program's hook procedure.
void BM_HookProcedurePassingAKeyOn(benchmark::State& state) {
    OnDevice("BM_HookProcedurePassingAKeyOn", [&] {
        KBDLLHOOKSTRUCT record = KeyRecord('A');
        const std::int64_t before = allocations;
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                KeyboardHookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&record)));
        }
        CountAllocations(state, before);
    });
}
BENCHMARK(BM_HookProcedurePassingAKeyOn)->UseRealTime();

// The same key straight to CallNextHookEx on the same chain.
void BM_BareCallNextHookEx(benchmark::State& state) {
    OnDevice("BM_BareCallNextHookEx", [&] {
        KBDLLHOOKSTRUCT record = KeyRecord('A');
        const std::int64_t before = allocations;
        for (auto _ : state) {
            benchmark::DoNotOptimize(CallNextHookEx(benchHook, HC_ACTION, WM_KEYDOWN,
                                                    reinterpret_cast<LPARAM>(&record)));
        }
        CountAllocations(state, before);
    });
}
BENCHMARK(BM_BareCallNextHookEx)->UseRealTime();

// The program's own part of an event: the decision, with the questions answered at once.
class AnsweredProbe final : public ForegroundProbe {
  public:
    bool HasForegroundWindow() override { return true; }
    bool IsBrowserForeground() override { return true; }
};

void BM_DecisionAllocations(benchmark::State& state) {
    AnsweredProbe probe;
    const std::int64_t before = allocations;
    std::uint32_t vk = '1';
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecideNavigationAction(HC_ACTION, WM_KEYDOWN, vk, 1, probe));
        vk = vk == '9' ? '1' : vk + 1;
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_DecisionAllocations);

}  // namespace
