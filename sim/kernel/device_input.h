// The device's input: key events waiting for the input thread, whether it is taking one, which
// keys are down, the keypad click setting in use and the low-level keyboard hooks. Lock held
// for all of it.
#pragma once

#include <bitset>
#include <deque>
#include <memory>
#include <vector>

#include "platform.h"
#include "sim/kernel/kernel_object.h"
#include "sim/kernel/waiters.h"

namespace sim {

struct InputEvent {
    BYTE vk = 0;
    BYTE scan = 0;
    DWORD flags = 0;  // KEYEVENTF_*
    ULONG_PTR extraInfo = 0;
    bool injected = false;
};

class DeviceInput {
  public:
    DeviceInput() = default;
    // The input thread waits for events, and whoever waits for the device to be idle for
    // the input to have done: `waiters` is told of both.
    explicit DeviceInput(Waiters waiters) : waiters_(waiters) {}

    // --- Events, in the order they came --------------------------------------------------
    void Queue(const InputEvent& event) {
        queue_.push_back(event);
        waiters_.Tell();
    }
    bool HasWaiting() const { return !queue_.empty(); }
    // Takes the next event (one must wait); the input is busy with it until Finished().
    InputEvent Take();
    void Finished() {
        busy_ = false;
        waiters_.Tell();
    }
    // No event waits or is under way.
    bool Idle() const { return queue_.empty() && !busy_; }

    // --- Keys ----------------------------------------------------------------------------
    // Records a delivered press or release; whether the key was down before.
    bool SetKeyDown(BYTE vk, bool down);
    // The keypad click setting the device is using.
    bool KeyClicksOn() const { return keyClicksOn_; }
    void SetKeyClicksOn(bool on) { keyClicksOn_ = on; }

    // --- Low-level keyboard hooks, latest installed first ---------------------------------
    const std::vector<std::shared_ptr<HookObject>>& Hooks() const { return hooks_; }
    void Install(std::shared_ptr<HookObject> hook);
    void Remove(const std::shared_ptr<HookObject>& hook);

  private:
    Waiters waiters_;
    std::deque<InputEvent> queue_;
    bool busy_ = false;
    std::bitset<256> keysDown_;  // delivered presses not yet released, by key code
    bool keyClicksOn_ = false;
    std::vector<std::shared_ptr<HookObject>> hooks_;
};

}  // namespace sim
