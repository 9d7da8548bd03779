#include "tools/quorvel_sim/window/program_watch.h"

#include "sim/text/event_names.h"

namespace runner::window {

ProgramWatch::ProgramWatch(sim::Driver& device, std::uint32_t program)
    : device_(device),
      program_(program),
      mainWindow_(std::make_shared<std::atomic<std::uintptr_t>>(0)) {
    // Called under the device lock for every event so far and each to come: it only notes.
    device_.OnEvent([mainWindow = mainWindow_, program](const sim::DeviceEvent& event) {
        if (event.event != sim::events::kWindowCreate || event.Int("pid") != program) return;
        std::uintptr_t none = 0;
        mainWindow->compare_exchange_strong(none,
                                            static_cast<std::uintptr_t>(event.Int("hwnd", 0)));
    });
}

ProgramState ProgramWatch::Read() const {
    ProgramState state;
    state.profile = device_.Profile().name;
    state.running = device_.IsRunning(program_);
    if (!state.running) state.exitCode = device_.ExitCode(program_);
    const std::uintptr_t mainWindow = mainWindow_->load();
    if (mainWindow != 0) {
        for (const sim::WindowInfo& window : device_.Windows()) {
            if (window.hwnd != mainWindow) continue;
            state.mainWindow =
                window.visible ? ProgramState::MainWindow::Shown : ProgramState::MainWindow::Hidden;
        }
    }
    if (std::optional<sim::WindowInfo> front = device_.Foreground()) {
        state.foregroundClass = front->className;
    }
    return state;
}

}  // namespace runner::window
