// The timed popup on the simulated device: how far its close lands from the 1500 ms its timer
// counts (median and spread over 20 popups), and what re-placing a popup that is already
// placed costs, the timer's work in every pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "display/picture_store.h"
#include "display/popup.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"
#include "shell/info_screen.h"
#include "shell/screen_metrics.h"
#include "sim/driver/driver.h"
#include "sim/image/program_resources.h"

namespace {

constexpr std::int64_t kPopupMs = 1500;
constexpr auto kPatience = std::chrono::seconds(10);

// One device for the whole run, in a fresh state directory, with the program's image (its
// first copy only).
sim::Driver& Device() {
    static sim::Driver device(
        sim::DriverOptions{"qvga",
                           {},
                           sim::ProgramImage{"\\Program Files\\Quorvel\\quorvel.exe", &WinMain,
                                             sim::ProgramResources()}});
    return device;
}

void PrepareForPopups() {
    appInstance = GetModuleHandleW(nullptr);
    if (pictureCount == 0) LoadInfoScreenPictures();
    ReadScreenMetrics();
}

// Each repetition is one popup: its time from the timer's start to its close, in device
// milliseconds; the counter is how far that lies past 1500.
void BM_PopupCloseTime(benchmark::State& state) {
    sim::Driver& device = Device();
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
        const std::vector<sim::PopupInfo> popups = device.Popups();
        if (starts.size() != 1 || popups.empty() || !popups.back().closed) {
            state.SkipWithError("no popup closed");
            return;
        }
        const std::int64_t shownFor = popups.back().closedAt - starts[0].t;
        state.SetIterationTime(static_cast<double>(shownFor) / 1000.0);
        state.counters["error_ms"] = static_cast<double>(shownFor - kPopupMs);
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
    sim::Driver& device = Device();
    const std::uint32_t pid = device.StartInProgram([&] {
        PrepareForPopups();
        popupDialog = nullptr;
        HANDLE thread = CreateThread(nullptr, 0, RunUntimedPopup, nullptr, 0, nullptr);
        while (popupDialog == nullptr) Sleep(1);
        for (auto _ : state) PlacePopup();
        EndDialog(popupDialog, 0);
        CloseHandle(thread);
        return 0;
    });
    if (!device.WaitForExit(pid, std::chrono::seconds(60))) state.SkipWithError("did not end");
}
BENCHMARK(BM_ReplacePlacedPopup)->Unit(benchmark::kMicrosecond);

}  // namespace
