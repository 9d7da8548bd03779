// The window's title: the device's profile and what the driver can tell of the program.
#pragma once

#include <optional>
#include <string>

namespace runner::window {

struct ProgramState {
    std::string profile;
    bool running = false;
    std::optional<int> exitCode;  // once it has ended
    enum class MainWindow { None, Shown, Hidden } mainWindow = MainWindow::None;
    std::string foregroundClass;  // empty when no window is in front
    friend bool operator==(const ProgramState&, const ProgramState&) = default;
};

// "Quorvel on qvga: running, window shown, front HelloApp".
std::string WindowTitle(const ProgramState& state);

}  // namespace runner::window
