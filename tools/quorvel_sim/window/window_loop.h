// The window's event loop, on the runner's main thread: mouse and keyboard to the device's
// keypad, the screen and the title refreshed about 30 times a second. Every device access is
// one driver call; the loop never holds the device lock between calls.
//
// The device runs only while the loop runs it, in runs of whole milliseconds of its time up to
// where the wall clock has got to since the window opened: its time is never ahead of the wall
// clock, what the person does lands between two runs, at the device time it came, and each run
// is one that a script's wait makes again.
#pragma once

#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/window/face_layout.h"
#include "tools/quorvel_sim/window/frame_presenter.h"
#include "tools/quorvel_sim/window/held_keys.h"
#include "tools/quorvel_sim/window/program_watch.h"
#include "tools/quorvel_sim/window/session_recording.h"

namespace runner::window {

class WindowLoop {
  public:
    static constexpr std::chrono::milliseconds kFrameInterval{33};

    // At `scale` window pixels to a device pixel; what the person does goes to `recording`
    // when given.
    WindowLoop(sim::Driver& device, std::uint32_t program, int scale, SessionRecording* recording);
    // Until the window is closed (or the recording fails); false, with the reason, if it cannot
    // be opened.
    bool Run(std::string* error);

  private:
    using Clock = HeldKeys::Clock;

    void RunToWallClock();
    void Handle(const SDL_Event& event);
    void OnMouseDown(int x, int y);
    void OnMouseUp();
    void OnKeyDown(SDL_Keycode key);
    void OnKeyUp(SDL_Keycode key);
    void LetGoKeyboard();
    void Hold(std::uint8_t vk);
    void LetGo(std::uint8_t vk);
    // To the device, and to the recording.
    void Press(std::uint8_t vk, bool repeat);
    void Release(std::uint8_t vk);
    void SaveScreenshot();
    // The shell's tasks: End for the application in front (Delete), low memory (F9).
    void EndFrontApplication();
    void LowMemory();
    void Refresh();  // the device's screen and the program's state
    void Draw();

    sim::Driver& device_;
    SessionRecording* recording_;
    Clock::time_point wallStart_{};
    std::uint32_t deviceStart_ = 0;  // the device's time when the window opened
    FaceLayout face_;
    ProgramWatch watch_;
    FramePresenter presenter_;
    HeldKeys held_;
    std::optional<std::uint8_t> mouseKey_;
    std::map<SDL_Keycode, std::uint8_t> keyboardKeys_;  // keys down, by what they press
    bool quit_ = false;

    sim::Surface screen_;
    std::optional<ProgramState> state_;
    std::optional<std::vector<std::uint8_t>> paintedHeld_;  // the keys the face shows pressed
    sim::Surface faceImage_;
    sim::Surface frame_;
    bool dirty_ = true;
};

}  // namespace runner::window
