// A keypad press of a digit on the simulated device, with the program enabled and the browser
// in front: the host time from the tap until the browser has received all of the digit's
// keystrokes, p50 and p99 over 1000 presses (the target is a p99 of at most 10 times the
// p50, "p99_to_p50" at most 1000 %: no stalls).
//
// The device runs only while the driver waits on it, one device thread at a time, so the
// figure is what the host spends delivering a press through the device's one processor: the
// input thread, the program's hook, the keystrokes it injects and the browser's message loop,
// one after another. Each press starts from an idle device, as a person's presses come far
// apart, so that none pays for the work its predecessor left. The wait looks for the
// browser's release among the device's events each time the processor changes hands; what
// those looks cost the host, a part of the figure, is reported beside it ("look_us").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_device.h"
#include "sim/driver/driver.h"
#include "sim/text/event_names.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(30);

// The device of this benchmark keeps only its latest events, so that a look at them costs the
// same at the thousandth press as at the first: more than the 15 events a press brings (its
// consumed digit, the browser's 12 keystrokes and the digit's release).
constexpr std::size_t kKeptEvents = 32;

sim::DriverOptions KeepingLatestEvents() {
    sim::DriverOptions options = BenchDeviceOptions();
    options.keptEvents = kKeptEvents;
    return options;
}

// Booted with the program started and enabled at first use.
sim::Driver& Device() {
    static sim::Driver device(KeepingLatestEvents());
    static const bool enabled = [] {
        device.StartProgram();
        device.WaitIdle(kPatience);
        device.Tap(VK_TSOFT1);  // Enable: the popup, then the browser in front
        return device.WaitIdle(kPatience);
    }();
    (void)enabled;
    return device;
}

bool IsBrowserReleaseOfSix(const sim::DeviceEvent& event) {
    return event.event == sim::events::kKey && event.Int("vk") == '6' &&
           event.Text("msg") == "up" && event.Text("class") == "IExplore";
}

// Whether the browser has received the release of 6 later than device millisecond `after`,
// looked for among the latest events, newest first.
bool BrowserHasReleaseAfter(const sim::Driver& device, std::uint32_t after) {
    const std::vector<sim::DeviceEvent> events = device.Events();
    for (auto event = events.rbegin(); event != events.rend() && event->t > after; ++event) {
        if (IsBrowserReleaseOfSix(*event)) return true;
    }
    return false;
}

void BM_KeypadDigitToBrowser(benchmark::State& state) {
    sim::Driver& device = Device();
    if (!device.Browser()) {
        state.SkipWithError("the browser is not running");
        return;
    }
    for (auto _ : state) {
        if (!device.WaitIdle(kPatience)) {
            state.SkipWithError("the device did not become idle");
            return;
        }
        // The device stands still until the next wait: an earlier release lies at this
        // millisecond at the latest, and the new one at least a millisecond later (the digit's
        // twelve injected keystrokes are more than ten platform calls before it).
        const std::uint32_t tappedAt = device.Now();
        Clock::duration looking{};
        const Clock::time_point start = Clock::now();
        device.Tap('6');  // six steps right: 12 keystrokes, then the release of 6
        const bool received = device.WaitUntil(
            [&] {
                const Clock::time_point lookStart = Clock::now();
                const bool has = BrowserHasReleaseAfter(device, tappedAt);
                looking += Clock::now() - lookStart;
                return has;
            },
            kPatience);
        const Clock::duration took = Clock::now() - start;
        if (!received) {
            state.SkipWithError("the browser did not receive the keys");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        state.counters["look_us"] = std::chrono::duration<double, std::micro>(looking).count();
    }
}

double Percentile(const std::vector<double>& values, double fraction) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

BENCHMARK(BM_KeypadDigitToBrowser)
    ->Iterations(1)
    ->Repetitions(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return Percentile(v, 0.50); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return Percentile(v, 0.99); })
    ->ComputeStatistics(
        "p99_to_p50",
        [](const std::vector<double>& v) { return Percentile(v, 0.99) / Percentile(v, 0.50); },
        benchmark::StatisticUnit::kPercentage)
    ->ReportAggregatesOnly(true);

}  // namespace
