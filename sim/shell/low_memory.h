// What the shell does when memory runs low: WM_HIBERNATE to the shown applications behind the
// one in front, then WM_CLOSE to every application behind it, each given the time End gives,
// the least recently used first.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/device/device.h"

namespace sim {

// An application as the shell lists it: a process of its own with its main window.
struct Application {
    HWND window = nullptr;  // its main window: the first unowned top-level window it made
    std::uint32_t pid = 0;
    std::string windowClass;
    bool visible = false;
};

// Lock held. The running applications, the least recently used first: the order of their
// windows from the back, as a window comes to the front when it is used.
std::vector<Application> ApplicationsByUse(Device& device);

// Lock held, on a device thread of the shell (`self`), which waits meanwhile for each close.
// Notes `low-memory`, a `hibernate` for each WM_HIBERNATE, and each close as End does.
void RelieveLowMemory(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& self);

}  // namespace sim
