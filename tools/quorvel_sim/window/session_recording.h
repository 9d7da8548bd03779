// What a person does in the window, written down as the runner's keypad script that does it
// again: each press (the window's own repeats as presses of their own), release and
// screenshot, and the device time the window ran between them as waits, so that a run of the
// script gives each to the device at the device time the person's came.
//
// The window runs the device in short runs, a frame at a time. A script's wait is one run, and
// two runs are one only when the device had nothing to do between them (a run that ends with
// a thread mid-way preempts it there and gives it a fresh quantum): such runs are joined, the
// others stay waits of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace runner::window {

class SessionRecording {
  public:
    // Takes each line (without its end); false when it could not be kept.
    using Sink = std::function<bool(const std::string& line)>;
    explicit SessionRecording(Sink sink) : sink_(std::move(sink)) {}

    // Whether the next Ran may join the run before it, so that it needs to know whether the
    // device was idle in between.
    bool Joins() const { return pendingMs_ > 0; }
    // The device ran `ms` of its time (at most a script's longest wait); `idleBefore`: it had
    // nothing to do when the run began (asked only when Joins()).
    void Ran(std::uint32_t ms, bool idleBefore);
    void Pressed(std::uint8_t vk, bool repeat);
    void Released(std::uint8_t vk);
    void Shot(const std::string& file);
    // The task manager's End for a window class, and low memory.
    void Closed(const std::string& windowClass);
    void LowMemory();
    // The session is over: the time run since the last step goes in too, for a run of the
    // script ends where the session did.
    void End();

    // A line could not be kept: nothing more is written.
    bool Failed() const { return failed_; }

  private:
    void Step(const std::string& line);
    void Flush();

    Sink sink_;
    std::uint32_t pendingMs_ = 0;  // run since the last line written
    bool failed_ = false;
};

}  // namespace runner::window
