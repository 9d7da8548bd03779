// A keypad press of a digit on the simulated device, with the program enabled and the browser
// in front: the time until the browser has received all of the digit's keystrokes, p50 and
// p99 over 1000 presses (the target is a p99 of at most 10 times the p50: no stalls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "bench_device.h"
#include "sim/driver/driver.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// Waits for the browser to receive the release of the digit pressed: the digit's keystrokes
// come before it.
struct BrowserWatch {
    std::mutex mutex;
    std::condition_variable arrived;
    std::int64_t released = 0;  // digit releases the browser has received
};

BrowserWatch& Watch() {
    static BrowserWatch* watch = [] {
        auto* made = new BrowserWatch();
        sim::Driver& device = BenchDevice();
        device.OnEvent([made](const sim::DeviceEvent& event) {
            if (event.event != "key" || event.Text("class") != "IExplore") return;
            if (event.Text("msg") != "up" || event.Int("vk") != '6') return;
            std::lock_guard lock(made->mutex);
            ++made->released;
            made->arrived.notify_all();
        });
        device.StartProgram();
        device.WaitIdle(kPatience);
        device.Tap(VK_TSOFT1);  // Enable: the popup, then the browser in front
        device.WaitIdle(kPatience);
        return made;
    }();
    return *watch;
}

void BM_KeypadDigitToBrowser(benchmark::State& state) {
    BrowserWatch& watch = Watch();
    sim::Driver& device = BenchDevice();
    if (!device.Browser()) {
        state.SkipWithError("the browser is not running");
        return;
    }
    for (auto _ : state) {
        std::unique_lock lock(watch.mutex);
        const std::int64_t before = watch.released;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        device.Tap('6');  // six steps right: 12 keystrokes, then the release of 6
        lock.lock();
        if (!watch.arrived.wait_for(lock, kPatience, [&] { return watch.released > before; })) {
            state.SkipWithError("the browser did not receive the keys");
            return;
        }
        const auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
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
    ->ReportAggregatesOnly(true);

}  // namespace
