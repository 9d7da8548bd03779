// The simulated Smartphone: all of its state, each part in the owner that keeps it, guarded
// by one lock.
//
// One device per host process. Window, dialog and hook procedures are never called with
// the lock held. Get() is for ApiCall and for the device's own code on device threads (the
// shell, the input thread, its window procedures); the driver keeps the device its boot
// returned.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/device/call_trace.h"
#include "sim/device/device_startup.h"
#include "sim/device/ending_listener.h"
#include "sim/device/event_log.h"
#include "sim/device/fault_injector.h"
#include "sim/device/profile.h"
#include "sim/device/program_image.h"
#include "sim/files/device_files.h"
#include "sim/files/storage_card.h"
#include "sim/gdi/gdi_object_table.h"
#include "sim/kernel/device_clock.h"
#include "sim/kernel/device_cpu.h"
#include "sim/kernel/device_input.h"
#include "sim/kernel/device_process.h"
#include "sim/kernel/device_thread.h"
#include "sim/kernel/handle_table.h"
#include "sim/kernel/module_table.h"
#include "sim/kernel/process_table.h"
#include "sim/platform/device_platform.h"
#include "sim/registry/registry_store.h"
#include "sim/text/unicode_text.h"

namespace sim {

struct DeviceConfig {
    DeviceProfile profile;
    std::filesystem::path stateDir;
    ProgramImage program;
    Pace pace = Pace::Fast;
    std::optional<std::uint64_t> scheduleSeed;  // varies the schedule, replayably
    std::chrono::milliseconds watchdog{20000};
};

class Device {
  public:
    // Boots the one device of this host process, on the registry opened from its state
    // directory; aborts when called twice.
    static Device& Boot(const DeviceConfig& config, std::unique_ptr<RegistryStore> registry);
    static Device& Get();
    static bool Booted();

    std::mutex mutex;
    // The one processor and the clock; told of every change a waiter may look for.
    DeviceCpu cpu;

    // --- What it was booted with -----------------------------------------------------------
    const DeviceConfig& Config() const { return config_; }
    // The screen less the status and soft-key bars, unless a test set another (lock held).
    const ScreenRect& WorkArea() const { return workArea_; }
    void SetWorkArea(const ScreenRect& workArea) { workArea_ = workArea; }

    // --- What the driver watches and sets: the events, the trace of platform calls, the
    // faults to inject (lock held, but where their headers say otherwise) -----------------
    EventLog& Events() { return events_; }
    CallTrace& Trace() { return trace_; }
    FaultInjector& Faults() { return faults_; }

    // --- Time --------------------------------------------------------------------------
    DeviceClock& Clock() { return clock_; }
    std::uint32_t Now() const { return clock_.Now(); }  // milliseconds since boot
    DWORD TickCount() const { return clock_.TickCount(); }

    // --- What the boot set up (lock held) ------------------------------------------------
    DeviceStartup& Startup() { return startup_; }

    // --- Kernel handles and the named objects (lock held) --------------------------------
    HandleTable& Handles() { return handles_; }
    const HandleTable& Handles() const { return handles_; }

    // --- Loaded modules (lock held) --------------------------------------------------------
    ModuleTable& Modules() { return modules_; }
    const ModuleTable& Modules() const { return modules_; }

    // --- The registry: keeps its own lock, so used with the device lock or without ------
    RegistryStore& Registry() { return *registry_; }

    // --- GDI objects: bitmaps, brushes, drawing contexts (lock held) ---------------------
    GdiObjectTable& GdiObjects() { return gdi_; }
    const GdiObjectTable& GdiObjects() const { return gdi_; }

    // --- Files: the device's file system below <stateDir>/files, and its storage (lock held)
    DeviceFiles& Files() { return files_; }
    StorageCard& Storage() { return storage_; }
    const StorageCard& Storage() const { return storage_; }

    // --- Events ------------------------------------------------------------------------
    void Emit(std::string event, std::vector<std::pair<std::string, EventValue>> fields);
    // The same, at a time the caller took from Now(), so that the event and what it reports
    // were read off one clock reading.
    void Emit(std::uint32_t t, std::string event,
              std::vector<std::pair<std::string, EventValue>> fields);

    // --- Processes and threads (lock held) ---------------------------------------------
    ProcessTable& Processes() { return processes_; }
    const ProcessTable& Processes() const { return processes_; }

    // --- Input (lock held) ---------------------------------------------------------------
    DeviceInput& Input() { return input_; }
    const DeviceInput& Input() const { return input_; }
    // Creates a thread of `pid` running `body` on a host thread of its own; a suspended one
    // begins its body only once resumed.
    std::shared_ptr<DeviceThread> StartThread(std::uint32_t pid, std::function<DWORD()> body,
                                              bool suspended = false);
    std::uint32_t StartProcess(std::string image, HMODULE module, bool system,
                               std::function<DWORD()> mainBody);
    // `endedBy` names who ended it ("shutdown", "task-manager"); null when it ended by itself.
    void EndProcess(std::uint32_t pid, int exitCode, const char* endedBy);
    // The listener is told of every thread and process that ends from now on; it lives as
    // long as the device.
    void AddEndingListener(EndingListener& listener) { endingListeners_.push_back(&listener); }

  private:
    Device(const DeviceConfig& config, std::unique_ptr<RegistryStore> registry);

    DeviceConfig config_;
    ScreenRect workArea_;
    EventLog events_;
    CallTrace trace_;
    FaultInjector faults_;
    DeviceClock clock_{cpu};
    DeviceStartup startup_;
    // Told of each close, and of what comes into the queues: waits on the processor look
    // for them.
    HandleTable handles_{Waiters(cpu)};
    ModuleTable modules_;
    std::unique_ptr<RegistryStore> registry_;
    GdiObjectTable gdi_;
    DeviceFiles files_;
    StorageCard storage_;
    ProcessTable processes_{Waiters(cpu)};
    DeviceInput input_{Waiters(cpu)};
    std::vector<EndingListener*> endingListeners_;
};

// The device thread the calling host thread is, or null for a host thread of the driver.
DeviceThread* CurrentThread();
void SetCurrentThread(DeviceThread* thread);

std::u16string FromWide(const WCHAR* text);  // empty for null

}  // namespace sim
