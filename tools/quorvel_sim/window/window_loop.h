// The window's event loop, on the runner's main thread: SDL's mouse and keyboard to the
// phone's session (phone_session.h), whose frames and title it shows, about 30 times a second.
// Every device access is one driver call; the loop never holds the device lock between calls.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <string>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/window/frame_presenter.h"
#include "tools/quorvel_sim/window/phone_session.h"
#include "tools/quorvel_sim/window/session_recording.h"

namespace runner::window {

class WindowLoop {
  public:
    // At `scale` window pixels to a device pixel; what the person does goes to `recording`
    // when given.
    WindowLoop(sim::Driver& device, std::uint32_t program, int scale, SessionRecording* recording);
    // Until the window is closed (or the recording fails); false, with the reason, if it cannot
    // be opened.
    bool Run(std::string* error);

  private:
    void Handle(const SDL_Event& event);
    void OnKeyDown(SDL_Keycode key);

    PhoneSession session_;
    FramePresenter presenter_;
    bool quit_ = false;
};

}  // namespace runner::window
