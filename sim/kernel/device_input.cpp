#include "sim/kernel/device_input.h"

#include <utility>

namespace sim {

InputEvent DeviceInput::Take() {
    InputEvent event = queue_.front();
    queue_.pop_front();
    busy_ = true;
    return event;
}

bool DeviceInput::SetKeyDown(BYTE vk, bool down) {
    const bool wasDown = keysDown_[vk];
    keysDown_[vk] = down;
    return wasDown;
}

void DeviceInput::Install(std::shared_ptr<HookObject> hook) {
    hooks_.insert(hooks_.begin(), std::move(hook));
}

void DeviceInput::Remove(const std::shared_ptr<HookObject>& hook) {
    std::erase(hooks_, hook);
}

}  // namespace sim
