// What the SDL window and the web page share (window_loop.cpp, web/page_window.cpp): the
// device kept to the wall clock, the phone's keys held by mouse and keyboard with the window's
// own repeat, the shell's tasks and screenshots, and the frame of the face with the device's
// screen, drawn again when either changes. The two differ only in where the person's events
// come from and where the frame and the title go; nothing here knows SDL or the page.
//
// The device runs only while the session runs it, in runs of whole milliseconds of its time up
// to where the wall clock has got to since Start: its time is never ahead of the wall clock,
// what the person does lands between two runs, at the device time it came, and each run is one
// that a script's wait makes again.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/window/face_layout.h"
#include "tools/quorvel_sim/window/held_keys.h"
#include "tools/quorvel_sim/window/program_watch.h"
#include "tools/quorvel_sim/window/session_recording.h"

namespace runner::window {

class PhoneSession {
  public:
    using Clock = HeldKeys::Clock;
    static constexpr std::chrono::milliseconds kFrameInterval{33};

    // At `scale` window pixels to a device pixel; what the person does goes to `recording`
    // when given.
    PhoneSession(sim::Driver& device, std::uint32_t program, int scale,
                 SessionRecording* recording);

    const FaceLayout& Face() const { return face_; }
    // The title for the program as it is now, before Start.
    std::string Title();
    // The device's time from now on follows the wall clock's.
    void Start();
    // False once the recording has failed, which ends the session.
    bool Going() const { return recording_ == nullptr || !recording_->Failed(); }

    // A turn of the loop: RunToWallClock, the person's events, then AfterEvents, which repeats
    // a held key, reads the screen and the program once a frame and draws what changed. It
    // returns when the next turn is due at the latest.
    void RunToWallClock();
    Clock::time_point AfterEvents();
    // The title when it has changed since the last call.
    std::optional<std::string> TakeTitle();
    // The frame when it has changed since the last call (or Redraw), the face's size.
    const sim::Surface* TakeFrame();
    void Redraw() { dirty_ = true; }

    // The person's events. A keyboard key is known by `source`, what pressed it.
    void MouseDown(int x, int y);
    void MouseUp();
    void KeyDown(int source, std::uint8_t vk);
    void KeyUp(int source);
    void KeyboardLost();
    void SaveScreenshot();
    // The shell's tasks: End for the application in front, and low memory.
    void EndFrontApplication();
    void LowMemory();
    // The face at another scale, drawn anew.
    void Rescale(int scale);

    // Lets go of every key held and ends the recording.
    void End();

  private:
    void Hold(std::uint8_t vk);
    void LetGo(std::uint8_t vk);
    // To the device, and to the recording.
    void Press(std::uint8_t vk, bool repeat);
    void Release(std::uint8_t vk);
    void Refresh();  // the device's screen and the program's state
    void Draw();

    sim::Driver& device_;
    SessionRecording* recording_;
    Clock::time_point wallStart_{};
    std::uint32_t deviceStart_ = 0;  // the device's time at Start
    Clock::time_point nextFrame_{};
    FaceLayout face_;
    ProgramWatch watch_;
    HeldKeys held_;
    std::optional<std::uint8_t> mouseKey_;
    std::map<int, std::uint8_t> keyboardKeys_;  // keys down, by what they press

    sim::Surface screen_;
    std::optional<ProgramState> state_;
    std::optional<std::string> newTitle_;
    std::optional<std::vector<std::uint8_t>> paintedHeld_;  // the keys the face shows pressed
    sim::Surface faceImage_;
    sim::Surface frame_;
    bool dirty_ = true;
};

}  // namespace runner::window
