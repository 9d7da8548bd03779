// The timed popup on the simulated device: how far its close lands from the 1500 ms its timer
// counts (median and spread over 20 popups), with the host time a popup costs, and what
// re-placing a popup that is already placed costs, the timer's work in every pass.
//
// The device keeps a clock of its own, so that the close lands by construction at the 1500 ms
// and the few platform calls after it, the same for every popup: a spread other than 0 is a
// fault. Its pace is the host's: a popup's 1500 ms take the host what its few thousand passes
// of the timer's loop cost, reported beside it ("wall_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench_device.h"
#include "display/picture_store.h"
#include "display/popup.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/info_screen.h"
#include "shell/screen_metrics.h"
#include "sim/driver/driver.h"

namespace {

constexpr std::int64_t kPopupMs = 1500;
constexpr auto kPatience = std::chrono::seconds(10);

void PrepareForPopups() {
    appInstance = GetModuleHandleW(nullptr);
    if (pictureCount == 0) LoadInfoScreenPictures();
    ReadScreenMetrics();
}

// Each repetition is one popup: its time from the timer's start to its close, in device
// milliseconds; "error_ms" is how far that lies past 1500, "wall_ms" the host's time from the
// timer's start to the timer thread's EndDialog.
void BM_PopupCloseTime(benchmark::State& state) {
    sim::Driver& device = BenchDevice();
    for (auto _ : state) {
        const std::uint32_t pid = device.StartInProgram([] {
            PrepareForPopups();
            ShowPopup(TEXT("Quorvel activated!"), kNextPictureSelector);
            return 0;
        });
        if (!device.WaitForExit(pid, kPatience)) {
            state.SkipWithError("the popup did not close");
            return;
        }
        const std::vector<sim::TraceEntry> starts = device.Trace(pid, "CreateThread");
        const std::vector<sim::TraceEntry> ends = device.Trace(pid, "EndDialog");
        const std::vector<sim::PopupInfo> popups = device.Popups();
        if (starts.size() != 1 || ends.empty() || popups.empty() || !popups.back().closed) {
            state.SkipWithError("no popup closed");
            return;
        }
        const std::int64_t shownFor = popups.back().closedAt - starts[0].t;
        state.SetIterationTime(static_cast<double>(shownFor) / 1000.0);
        state.counters["error_ms"] = static_cast<double>(shownFor - kPopupMs);
        state.counters["wall_ms"] =
            std::chrono::duration<double, std::milli>(ends.back().at - starts[0].at).count();
    }
}
BENCHMARK(BM_PopupCloseTime)
    ->Iterations(1)
    ->Repetitions(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                            return *std::max_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

// The popup's dialog without its timer: placed once at WM_INITDIALOG, open until ended.
DWORD WINAPI RunUntimedPopup(LPVOID) {
    HRSRC resource = FindResourceW(appInstance, MAKEINTRESOURCE(kPopupDialog), RT_DIALOG);
    auto dialogTemplate = static_cast<LPCDLGTEMPLATE>(LoadResource(appInstance, resource));
    DialogBoxIndirectParamW(appInstance, dialogTemplate, nullptr, PopupDialogProc, 0);
    return 0;
}

// One pass of the timer's placement over a popup that is already where it goes.
void BM_ReplacePlacedPopup(benchmark::State& state) {
    RunOnDevice("BM_ReplacePlacedPopup", [&] {
        PrepareForPopups();
        popupDialog = nullptr;
        HANDLE thread = CreateThread(nullptr, 0, RunUntimedPopup, nullptr, 0, nullptr);
        while (popupDialog == nullptr) Sleep(1);
        for (auto _ : state) PlacePopup();
        EndDialog(popupDialog, 0);
        CloseHandle(thread);
        return 0;
    });
}
BENCHMARK(BM_ReplacePlacedPopup)->Unit(benchmark::kMicrosecond);

}  // namespace
