// The simulated Smartphone: all of its state, guarded by one lock.
//
// One device per host process. Window, dialog and hook procedures are never called with
// the lock held.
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
#include "sim/device/ending_listener.h"
#include "sim/device/event_log.h"
#include "sim/device/fault_injector.h"
#include "sim/device/profile.h"
#include "sim/device/program_image.h"
#include "sim/device/program_images.h"
#include "sim/files/device_files.h"
#include "sim/files/storage_card.h"
#include "sim/gdi/gdi_object_table.h"
#include "sim/kernel/device_cpu.h"
#include "sim/kernel/device_input.h"
#include "sim/kernel/device_module.h"
#include "sim/kernel/device_process.h"
#include "sim/kernel/device_thread.h"
#include "sim/kernel/handle_table.h"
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
    // Boots the one device of this host process; aborts when called twice.
    static Device& Boot(const DeviceConfig& config);
    static Device& Get();
    static bool Booted();

    std::mutex mutex;
    // The one processor and the clock; told of every change a waiter may look for.
    DeviceCpu cpu;

    DeviceConfig config;
    ScreenRect workArea;
    std::uint32_t tickOffset = 0;

    EventLog events;
    CallTrace trace;
    FaultInjector faults;

    HandleTable handles;
    std::map<std::u16string, std::weak_ptr<MutexObject>> namedMutexes;
    std::unique_ptr<RegistryStore> registry;  // opened from the state directory at boot

    std::map<HMODULE, DeviceModule> modules;
    HMODULE programModule = nullptr;
    ProgramImages programImages;  // each running copy of the program on one of its own

    GdiObjectTable gdi;
    DeviceFiles files;  // below <stateDir>/files
    StorageCard storage;

    std::uint32_t shellPid = 0;

    // --- Time --------------------------------------------------------------------------
    std::uint32_t Now() const;  // milliseconds since boot
    DWORD TickCount() const { return Now() + tickOffset; }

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
    Device() = default;

    ProcessTable processes_;
    DeviceInput input_;
    std::vector<EndingListener*> endingListeners_;
};

// The device thread the calling host thread is, or null for a host thread of the driver.
DeviceThread* CurrentThread();
void SetCurrentThread(DeviceThread* thread);

std::u16string FromWide(const WCHAR* text);  // empty for null

}  // namespace sim
