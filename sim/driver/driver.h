// The driver API: how tests and the runner operate the simulated device from outside.
// Every call is safe from any host thread that is not a device thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/apps/browser/browser_status.h"
#include "sim/apps/peer_instance.h"
#include "sim/device/call_trace.h"
#include "sim/device/event_log.h"
#include "sim/device/fault_injector.h"
#include "sim/device/profile.h"
#include "sim/device/program_image.h"
#include "sim/driver/popup_info.h"
#include "sim/driver/window_info.h"
#include "sim/gdi/surface.h"
#include "sim/kernel/device_cpu.h"
#include "sim/registry/registry_record.h"
#include "sim/registry/registry_status.h"

namespace sim {

class Device;

struct DriverOptions {
    std::string profile = "qvga";
    std::filesystem::path stateDir;  // empty: a fresh temporary directory, removed at the end
    ProgramImage program;
    // How many of the latest events Events() and a new OnEvent listener still see; every
    // event by default. A long run that takes the events as they come keeps memory flat so.
    std::size_t keptEvents = SIZE_MAX;
    // Who says a message that stops the device (unusable state, a bad option): the program
    // that runs it, for its user.
    std::string speaker = "device";
};

struct Schedule {
    // How device time goes: as fast as the host can (the default), never ahead of the wall
    // clock (for a person watching), or free on the host's clock with every device thread at
    // once (for ThreadSanitizer); QUORVEL_DEVICE_PACE in the environment chooses the default.
    Pace pace = PaceFromEnvironment();
    // A seed varies which ready thread runs at each switch; the same seed gives the same run.
    std::optional<std::uint64_t> seed = std::nullopt;
    // Host time a device thread may run without a platform call before the run ends with
    // exit code 3, naming it.
    std::chrono::milliseconds watchdog{20000};
};

using Milliseconds = std::chrono::milliseconds;

class Driver {
  public:
    // Boots the device of this host process (driver_boot.cpp). A bad option aborts with a
    // message.
    explicit Driver(const DriverOptions& options, const Schedule& schedule = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // --- Processes -----------------------------------------------------------------------
    // Starts a copy of the program, as a process with globals of its own: on an image of the
    // program that nothing in this host process has run on (the first copy on the program as
    // linked, whose globals tests read by their names; later copies on renamed copies of it).
    // Gives 0 when every image has been used, with the reason in *error (standard error when
    // no error is asked for). `showCommand` is WinMain's last argument, as the shell passes it
    // (5, SW_SHOW, when a person starts the program).
    std::uint32_t StartProgram(std::string* error = nullptr, int showCommand = 5);
    // Runs `body` on the main thread of a new process of the program's image, so that tests
    // can call the program's functions as the program would. Those are the program as linked:
    // every such body shares its globals (and with a copy started on it before), and no copy
    // started after runs on it.
    std::uint32_t StartInProgram(std::function<int()> body);
    std::uint32_t StartPeerInstance(const PeerInstanceScript& script);
    bool IsRunning(std::uint32_t pid) const;
    std::optional<int> ExitCode(std::uint32_t pid) const;
    bool WaitForExit(std::uint32_t pid, Milliseconds timeout) const;

    // --- Input ---------------------------------------------------------------------------
    void Press(std::uint8_t vk);
    void Release(std::uint8_t vk);
    void Tap(std::uint8_t vk);
    // Posts a message to a window's thread, as another program would; false for no such
    // window.
    bool PostToWindow(std::uintptr_t hwnd, std::uint32_t message, std::uint64_t wParam,
                      std::int64_t lParam);

    // --- Waiting -------------------------------------------------------------------------
    // The device runs only while the driver waits on it: between waits it stands still, so
    // that what the driver does lands at one device time. Timeouts are device time.
    //
    // Nothing left to do: no queued input or messages, every device thread waiting for a
    // message.
    bool WaitIdle(Milliseconds timeout) const;
    // `condition` is asked each time the device's processor changes hands, never while a
    // device thread runs.
    bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) const;
    // Lets `duration` of device time pass (less when `stop` answers true first).
    void Run(Milliseconds duration, const std::function<bool()>& stop = {}) const;
    // The threads that wait for an answer that has not come (a sent message's reply, a hook's
    // answer), one clause each; empty when none does.
    std::string Waits() const;

    // --- Observation ---------------------------------------------------------------------
    std::vector<WindowInfo> Windows() const;  // top-level windows, front first
    std::optional<WindowInfo> FindWindow(const std::string& className) const;
    std::optional<WindowInfo> Foreground() const;
    std::vector<DeviceEvent> Events() const;
    std::vector<DeviceEvent> Events(const std::string& kind) const;
    // Every event so far, then each new one, in order, on a thread of the device's own and
    // never under the device lock: a slow listener holds up no device thread. Shutdown returns
    // once the listeners have had every event.
    void OnEvent(std::function<void(const DeviceEvent&)> listener);
    // Returns once the listeners have had every event so far: they hear on a host thread of
    // their own, in host time. Never call it from a listener.
    void WaitForListeners() const;
    // The device's browser: where its view is, or nullopt while it is not running.
    std::optional<browser::BrowserStatus> Browser() const;
    std::vector<TraceEntry> Trace(std::uint32_t pid) const;
    std::vector<TraceEntry> Trace(std::uint32_t pid, const std::string& function) const;
    std::size_t CallCount(std::uint32_t pid, const std::string& function) const;
    // Kernel handles (mutexes, threads, processes, hooks, registry keys) that `pid` holds open.
    std::size_t HandleCount(std::uint32_t pid) const;
    bool NamedMutexExists(const std::u16string& name) const;
    // What the whole device holds now, so that a long run can see that nothing grows.
    struct Counts {
        std::size_t handles = 0;         // kernel handles open, of every process
        std::size_t windows = 0;         // windows, children included
        std::size_t drawingObjects = 0;  // bitmaps, brushes, drawing contexts
        std::size_t liveThreads = 0;     // threads that have not ended
        std::size_t threadRecords = 0;   // the threads the device keeps a record of
        std::size_t processRecords = 0;
        std::size_t events = 0;  // events still kept for Events()
    };
    Counts Held() const;
    std::uint32_t Now() const;  // milliseconds of device time since boot
    const DeviceProfile& Profile() const;
    const std::filesystem::path& StateDir() const { return stateDir_; }

    // --- Popups (driver_popups.cpp) -----------------------------------------------------
    // Every dialog box a program has shown so far, in the order they showed.
    std::vector<PopupInfo> Popups() const;
    // The popup at `index` (from 0) once it has shown, or once it has closed; nullopt when
    // that did not happen in time.
    std::optional<PopupInfo> WaitForPopup(std::size_t index, Milliseconds timeout) const;
    std::optional<PopupInfo> WaitForPopupClosed(std::size_t index, Milliseconds timeout) const;

    // --- Registry (driver_registry.cpp) --------------------------------------------------
    // Roots by their 32-bit values (kRootCurrentUser is 0x80000001); paths as the device takes
    // them. Writes create the key path, go straight to the registry (no transcript event, no
    // notification) and, like the device's own settings, apply the click setting at once.
    bool SetRegistryString(std::uint32_t root, std::u16string_view path, std::u16string_view name,
                           std::u16string_view text);  // REG_SZ with its terminator
    bool SetRegistryValue(std::uint32_t root, std::u16string_view path, std::u16string_view name,
                          std::uint32_t type, std::span<const std::uint8_t> data);
    // As another program of the phone changes the registry: the registry only, no transcript
    // event; the device's own settings (the key click) follow when the settings-change
    // notification comes (NotifySettingsChange). Deleting a key takes everything below it.
    bool ChangeRegistryValue(std::uint32_t root, std::u16string_view path, std::u16string_view name,
                             std::uint32_t type, std::span<const std::uint8_t> data);
    bool DeleteRegistryValue(std::uint32_t root, std::u16string_view path,
                             std::u16string_view name);
    bool DeleteRegistryKey(std::uint32_t root, std::u16string_view path);
    // WM_SETTINGCHANGE with `wParam` to the desktop window, as a settings program announces
    // its change; posted, since the driver is no device thread.
    void NotifySettingsChange(std::uint32_t wParam);
    std::optional<RegistryValue> GetRegistryValue(std::uint32_t root, std::u16string_view path,
                                                  std::u16string_view name) const;
    bool RegistryKeyExists(std::uint32_t root, std::u16string_view path) const;
    // Whether a key press now clicks: the setting the device is using.
    bool KeyClicksOn() const;
    // Settings-change notifications that reached the desktop window.
    std::size_t SettingsChangeCount() const;

    // --- Screen and drawing (driver_screen.cpp) ------------------------------------------
    // What a person would see on the phone now.
    Surface Screenshot() const;
    // Writes Screenshot() as a PNG file (a relative path is taken from the current folder)
    // and notes it as a "shot" event; false, with *error set when given, if it cannot.
    // `shot`, when given, receives what was written.
    bool SaveScreenshot(const std::filesystem::path& path, std::string* error = nullptr,
                        Surface* shot = nullptr);
    // A window's own surface, its client area as painted; nullopt for no such window.
    std::optional<Surface> WindowSurface(std::uintptr_t hwnd) const;
    // The pixels of a bitmap of the device's drawing objects; nullopt for no such bitmap.
    std::optional<Surface> BitmapSurface(std::uintptr_t bitmap) const;
    // Drawing objects (bitmaps, brushes, drawing contexts) that process `pid` holds.
    std::size_t DrawingObjectCount(std::uint32_t pid) const;

    // --- Device files (driver_files.cpp) -------------------------------------------------
    // Paths are device paths ("\\pic.jpg"), UTF-8. Writing makes missing folders.
    bool WriteDeviceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
    std::optional<std::vector<std::uint8_t>> ReadDeviceFile(const std::string& path) const;
    bool DeviceFileExists(const std::string& path) const;

    // --- The shell's tasks (driver_shell_tasks.cpp) -------------------------------------
    // As a person chooses End in the task manager for the application window of that class
    // nearest the front: WM_CLOSE to it, and the program ended if it has not gone within 8 s.
    // The shell does it on a thread of its own, after what is under way; wait for idle to see
    // it done. Events: "close" and "close-outcome".
    void CloseApplication(const std::string& windowClass);
    // What the shell does when memory runs low: WM_HIBERNATE to the shown applications behind
    // the one in front, then End for each of them, the least recently used first.
    void LowMemory();
    // Each read of the program's resources and of a file takes `milliseconds` of device time
    // from now on, as from a slow storage card; 0 (the default) for none.
    void SetStorageDelay(std::uint32_t milliseconds);

    // --- Conditions ----------------------------------------------------------------------
    void InjectFault(FaultSpec fault);
    void ClearFaults();
    // From now on the trace keeps every call with its return addresses (TraceEntry::stack),
    // busy loops' repeats too: for naming each call by the code that made it. Costly.
    void KeepCallStacks();
    void SetTickOffset(std::uint32_t offset);
    // Fast or real time from now on; a free device stays free.
    void SetPace(Pace pace);
    void SetWorkArea(const ScreenRect& workArea);

    // Ends every device process still running (noting each in the events) and stops, once the
    // event listeners have had every event.
    void Shutdown();

  private:
    // Makes the state folder, opens the registry, boots the device and waits until the shell
    // shows its Home screen; the device it booted.
    Device& Boot(const DriverOptions& options, const Schedule& schedule);
    // The device lock, held for as long as the lock lives.
    std::unique_lock<std::mutex> Lock() const;

    // Set by Boot, before device_.
    std::filesystem::path stateDir_;
    bool ownsStateDir_ = false;
    bool shutDown_ = false;
    Device& device_;
};

}  // namespace sim
