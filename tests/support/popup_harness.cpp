/*
 * Starts program processes that are ready to show popups, and picks the popup's window and thread
 * starts out of what the device recorded.
 */
#include "support/popup_harness.h"

#include "shell/app_globals.h"
#include "shell/info_screen.h"
#include "shell/screen_metrics.h"

namespace quorvel_test {

void PrepareForPopups() {
    appInstance = GetModuleHandleW(nullptr);
    LoadInfoScreenPictures();
    ReadScreenMetrics();
}

std::uint32_t StartWithPopups(sim::Driver& device, std::function<void()> body) {
    // The preparation must come before the body and in the same process, since it sets the globals
    // there.
    return device.StartInProgram([body = std::move(body)] {
        PrepareForPopups();
        body();
        return 0;
    });
}

std::optional<sim::WindowInfo> PopupWindow(const sim::Driver& device) {
    return device.FindWindow("#32770");
}

std::vector<std::uint32_t> TimerStarts(const sim::Driver& device, std::uint32_t pid) {
    std::vector<std::uint32_t> starts;
    // Every CreateThread call of the process counts, including those a test body makes itself.
    for (const sim::TraceEntry& entry : device.Trace(pid, "CreateThread"))
        starts.push_back(entry.t);
    return starts;
}

}  // namespace quorvel_test
