// Cost of one decision as the keyboard hook pays it for every key event of the system.
#include <benchmark/benchmark.h>

#include "keys/navigation_key_map.h"

namespace {

// Answers at once, so that the figures show the decision's own cost.
class FixedProbe final : public ForegroundProbe {
  public:
    FixedProbe(bool foreground, bool browser) : foreground_(foreground), browser_(browser) {}
    bool HasForegroundWindow() override { return foreground_; }
    bool IsBrowserForeground() override { return browser_; }

  private:
    bool foreground_;
    bool browser_;
};

void Decide(benchmark::State& state, FixedProbe probe, std::uint32_t virtualKey) {
    for (auto _ : state) {
        std::uint32_t key = virtualKey;
        benchmark::DoNotOptimize(key);
        NavigationAction action = DecideNavigationAction(HC_ACTION, WM_KEYDOWN, key, 1, probe);
        benchmark::DoNotOptimize(action);
    }
}

// A press of 2 with the browser in front: four keystrokes of page up.
void BM_TranslatedDigit(benchmark::State& state) {
    Decide(state, FixedProbe(true, true), '2');
}

// A press of a key the map does not act on: the browser is never asked.
void BM_PassedOnKey(benchmark::State& state) {
    Decide(state, FixedProbe(true, true), VK_LEFT);
}

// A press of 2 with no foreground window at all.
void BM_NoForegroundWindow(benchmark::State& state) {
    Decide(state, FixedProbe(false, false), '2');
}

BENCHMARK(BM_TranslatedDigit)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PassedOnKey)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_NoForegroundWindow)->Unit(benchmark::kNanosecond);

}  // namespace
