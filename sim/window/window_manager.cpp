#include "sim/window/window_manager.h"

#include <cstdio>
#include <cstdlib>

#include "sim/text/event_names.h"

namespace sim {

namespace {

WindowManager* theWindowManager = nullptr;

}  // namespace

WindowManager& WindowManager::Boot(Device& device) {
    if (theWindowManager != nullptr) {
        std::fprintf(stderr, "device: its window manager made twice\n");
        std::abort();
    }
    // Never destroyed, as the device.
    theWindowManager = new WindowManager(device);
    return *theWindowManager;
}

WindowManager& Windows(Device& device) {
    if (theWindowManager == nullptr || &theWindowManager->device_ != &device) {
        std::fprintf(stderr, "device: windows asked for before the window manager was made\n");
        std::abort();
    }
    return *theWindowManager;
}

const WindowManager& Windows(const Device& device) {
    return Windows(const_cast<Device&>(device));
}

DeviceWindow& WindowManager::Add(DeviceWindow window) {
    window.handle = reinterpret_cast<HWND>(nextWindow_);
    nextWindow_ += 4;
    const HWND handle = window.handle;
    const HWND parent = window.parent;
    const bool child = !window.IsTopLevel();
    DeviceWindow& added = windows_[reinterpret_cast<std::uintptr_t>(handle)] = std::move(window);
    if (child) {
        if (DeviceWindow* parentWindow = Window(parent)) parentWindow->children.push_back(handle);
    } else {
        zOrder_.InsertNew(windows_, handle);
    }
    return added;
}

std::vector<HWND> WindowManager::GoingWith(HWND handle) {
    std::vector<HWND> dependants;
    const DeviceWindow* window = Window(handle);
    if (window == nullptr) return dependants;
    for (auto& [value, other] : windows_) {
        if (other.parent == handle || (other.owner == handle && other.tid == window->tid)) {
            dependants.push_back(other.handle);
        } else if (other.owner == handle) {
            other.owner = nullptr;
        }
    }
    return dependants;
}

void WindowManager::Erase(HWND handle) {
    const DeviceWindow* window = Window(handle);
    if (window == nullptr) return;
    zOrder_.Remove(handle);
    if (DeviceWindow* parent = Window(window->parent)) std::erase(parent->children, handle);
    windows_.erase(reinterpret_cast<std::uintptr_t>(handle));
    for (auto& [value, other] : windows_) {
        if (other.menuBar == handle) other.menuBar = nullptr;
        if (other.lastActivePopup == handle) other.lastActivePopup = nullptr;
    }
}

bool WindowManager::PlaceWindow(HWND handle, HWND insertAfter) {
    if (!zOrder_.Place(windows_, handle, insertAfter)) return false;
    device_.cpu.Changed();
    return true;
}

void WindowManager::SetMenuBar(DeviceWindow& owner, DeviceWindow& bar,
                               std::vector<SoftKey> softKeys) {
    bar.softKeys = std::move(softKeys);
    owner.menuBar = bar.handle;
    device_.cpu.Changed();
}

void WindowManager::SetHomeScreen(HWND handle) {
    homeScreen_ = handle;
    device_.cpu.Changed();
}

void WindowManager::SetForeground(HWND handle) {
    if (handle == foreground_) return;
    foreground_ = handle;
    const DeviceWindow* window = Window(handle);
    if (window != nullptr && window->owner != nullptr) {
        if (DeviceWindow* owner = Window(window->owner)) owner->lastActivePopup = handle;
    }
    device_.Emit(events::kForeground,
                 {{"hwnd", HandleNumber(handle)},
                  {"class", window == nullptr ? std::string() : Narrow(window->windowClass.name)}});
    device_.cpu.Changed();
}

namespace {

// A window that is disabled is passed over: it must be enabled before it can be activated.
bool CanTakeActivation(const DeviceWindow* window) {
    return window != nullptr && window->visible && !window->destroying && !window->IsMenuBar() &&
           (window->style & WS_DISABLED) == 0;
}

}  // namespace

HWND WindowManager::NextForegroundCandidate(HWND leaving) const {
    // An owned window hands the foreground back to its owner while that can take it.
    if (const DeviceWindow* window = Window(leaving)) {
        const DeviceWindow* owner = Window(window->owner);
        if (CanTakeActivation(owner)) return owner->handle;
    }
    for (HWND handle : zOrder_.FrontFirst()) {
        if (handle != leaving && CanTakeActivation(Window(handle))) return handle;
    }
    return nullptr;
}

}  // namespace sim
