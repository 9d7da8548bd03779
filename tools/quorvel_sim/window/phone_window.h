// quorvel-sim --window: the device in a window on the computer's display, a drawn phone whose
// keys the person presses with the mouse or the keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/window/session_recording.h"

namespace runner::window {

class PhoneWindow {
  public:
    PhoneWindow() = default;
    ~PhoneWindow();
    PhoneWindow(const PhoneWindow&) = delete;
    PhoneWindow& operator=(const PhoneWindow&) = delete;

    // Reaches the display; false, with the reason, when there is none. Done before the
    // device boots, so that a run that cannot show anything runs nothing.
    bool Connect(std::string* error);

    // Shows the device live until the person closes the window (or the runner gets SIGINT or
    // SIGTERM meanwhile), at `scale` (0: the largest that fits the display), writing what the
    // person does to `recording` when given. False, with the reason, if the window cannot be
    // made or the recording cannot be written.
    bool Run(sim::Driver& device, std::uint32_t program, int scale, SessionRecording* recording,
             std::string* error);

  private:
    bool connected_ = false;
};

}  // namespace runner::window
