// The phone keys the person holds down, by mouse or keyboard, and their auto-repeat.
// The device has no auto-repeat of its own, so the window repeats as a keyboard does: the
// latest key held, if it is one that repeats, is pressed again (without a release) after a
// delay and then at a steady rate until it is let go or another key is held.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace runner::window {

class HeldKeys {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRepeatDelay{500};
    static constexpr std::chrono::milliseconds kRepeatInterval{100};

    // One more holder (the mouse, or a keyboard key) takes the key. True when it was not held
    // before: the device gets a press.
    bool Hold(std::uint8_t vk, bool repeats, Clock::time_point now);
    // One holder lets go. True when that was the last: the device gets the release.
    bool LetGo(std::uint8_t vk);
    // Every key held, each let go at once (the window lost the keyboard, or closes): the keys
    // the device gets a release for.
    std::vector<std::uint8_t> LetGoAll();

    // The key due to repeat at `now`, if any; its next repeat is then one interval on.
    std::optional<std::uint8_t> TakeRepeat(Clock::time_point now);
    // When the next repeat falls due; nullopt while nothing repeats.
    std::optional<Clock::time_point> NextRepeat() const;

    bool IsHeld(std::uint8_t vk) const { return holders_.contains(vk); }
    std::vector<std::uint8_t> Held() const;

  private:
    std::map<std::uint8_t, int> holders_;
    std::optional<std::uint8_t> repeating_;
    Clock::time_point nextRepeat_{};
};

}  // namespace runner::window
