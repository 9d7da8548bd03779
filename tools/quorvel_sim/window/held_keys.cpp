#include "tools/quorvel_sim/window/held_keys.h"

namespace runner::window {

bool HeldKeys::Hold(std::uint8_t vk, bool repeats, Clock::time_point now) {
    const bool first = ++holders_[vk] == 1;
    if (first) {
        // A newly held key takes over the repeat, as on a keyboard, even if it does not repeat.
        repeating_.reset();
        if (repeats) {
            repeating_ = vk;
            nextRepeat_ = now + kRepeatDelay;
        }
    }
    return first;
}

bool HeldKeys::LetGo(std::uint8_t vk) {
    auto it = holders_.find(vk);
    if (it == holders_.end()) return false;
    if (--it->second > 0) return false;
    holders_.erase(it);
    if (repeating_ == vk) repeating_.reset();
    return true;
}

std::vector<std::uint8_t> HeldKeys::LetGoAll() {
    std::vector<std::uint8_t> keys = Held();
    holders_.clear();
    repeating_.reset();
    return keys;
}

std::optional<std::uint8_t> HeldKeys::TakeRepeat(Clock::time_point now) {
    if (!repeating_ || now < nextRepeat_) return std::nullopt;
    // A steady rate, but one repeat at a time: a late loop does not burst to catch up.
    nextRepeat_ += kRepeatInterval;
    if (nextRepeat_ <= now) nextRepeat_ = now + kRepeatInterval;
    return repeating_;
}

std::optional<HeldKeys::Clock::time_point> HeldKeys::NextRepeat() const {
    if (!repeating_) return std::nullopt;
    return nextRepeat_;
}

std::vector<std::uint8_t> HeldKeys::Held() const {
    std::vector<std::uint8_t> keys;
    for (const auto& [vk, count] : holders_) keys.push_back(vk);
    return keys;
}

}  // namespace runner::window
