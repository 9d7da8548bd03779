#include "tools/quorvel_sim/window/window_title.h"

namespace runner::window {

std::string WindowTitle(const ProgramState& state) {
    std::string title = "Quorvel on " + state.profile + ": ";
    if (state.running) {
        title += "running";
    } else {
        title += "ended";
        if (state.exitCode) title += " (exit " + std::to_string(*state.exitCode) + ")";
    }
    switch (state.mainWindow) {
        case ProgramState::MainWindow::Shown:
            title += ", window shown";
            break;
        case ProgramState::MainWindow::Hidden:
            title += ", window hidden";
            break;
        case ProgramState::MainWindow::None:
            title += ", no window";
            break;
    }
    title +=
        state.foregroundClass.empty() ? ", nothing in front" : ", front " + state.foregroundClass;
    return title;
}

}  // namespace runner::window
