// The device's window manager: its windows, their z-order, their classes, the Home screen, the
// foreground and each thread's active and focus window. It alone changes them; the rules that send
// messages (activation, showing, destroying) ask it. One per device, made at boot; lock held for
// all of it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/device/device.h"
#include "sim/window/device_window.h"
#include "sim/window/thread_activation.h"
#include "sim/window/window_classes.h"
#include "sim/window/z_order.h"

namespace sim {

class WindowManager {
  public:
    // Makes the device's window manager; aborts when called twice.
    static WindowManager& Boot(Device& device);

    DeviceWindow* Window(HWND handle) { return FindWindowIn(windows_, handle); }
    const DeviceWindow* Window(HWND handle) const { return FindWindowIn(windows_, handle); }
    const WindowMap& All() const { return windows_; }

    // Adds a new window under a handle of its own: a child behind its siblings, a top-level
    // window at the front of its band of the z-order.
    DeviceWindow& Add(DeviceWindow window);
    // What goes with a window that goes: its children and the windows it owns on its own
    // thread. A window of another thread that it owns outlives it, as on Win32, and is only
    // let go of here.
    std::vector<HWND> GoingWith(HWND handle);
    // Takes a window out of every table, and out of every window that refers to it.
    void Erase(HWND handle);

    // Top-level windows, front first.
    const std::vector<HWND>& ZOrderFrontFirst() const { return zOrder_.FrontFirst(); }
    // See ZOrder::Place; a change of the order is told to the processor.
    bool PlaceWindow(HWND handle, HWND insertAfter);
    // `bar` shows `softKeys` as the menu bar of `owner` (a window may be its own bar); told to
    // the processor, for the screen's soft-key bar shows them.
    void SetMenuBar(DeviceWindow& owner, DeviceWindow& bar, std::vector<SoftKey> softKeys);
    // A window being destroyed leaves the z-order before it goes.
    void TakeOutOfZOrder(HWND handle) { zOrder_.Remove(handle); }

    WindowClasses& Classes() { return classes_; }
    const WindowClasses& Classes() const { return classes_; }

    // The shell's Home screen, at the back of the z-order; null until the shell has made it.
    HWND HomeScreen() const { return homeScreen_; }
    void SetHomeScreen(HWND handle);

    // The active window of the foreground thread, and that thread (0 for none).
    HWND Foreground() const { return foreground_; }
    std::uint32_t ForegroundThread() const { return foregroundTid_; }
    void SetForegroundThread(std::uint32_t tid) { foregroundTid_ = tid; }
    // Records the foreground window (and the owner's last active owned window).
    void SetForeground(HWND handle);
    // The window that gets the foreground when `leaving` can no longer have it.
    HWND NextForegroundCandidate(HWND leaving) const;

    // Each thread's active and focus window; only the activation rules change them.
    ThreadActivation& Activation() { return activation_; }
    const ThreadActivation& Activation() const { return activation_; }

  private:
    explicit WindowManager(Device& device) : device_(device) {}
    friend WindowManager& Windows(Device& device);
    friend const WindowManager& Windows(const Device& device);

    Device& device_;
    WindowMap windows_;
    ZOrder zOrder_;
    WindowClasses classes_;
    std::uintptr_t nextWindow_ = 0x00010010;
    HWND homeScreen_ = nullptr;
    HWND foreground_ = nullptr;
    std::uint32_t foregroundTid_ = 0;
    ThreadActivation activation_;
};

// The device's window manager (booted with it).
WindowManager& Windows(Device& device);
const WindowManager& Windows(const Device& device);

}  // namespace sim
