#include "sim/device/device.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sim/text/event_names.h"

namespace sim {

namespace {

Device* theDevice = nullptr;
thread_local DeviceThread* currentThread = nullptr;

}  // namespace

DeviceThread* CurrentThread() {
    return currentThread;
}
void SetCurrentThread(DeviceThread* thread) {
    currentThread = thread;
}

std::u16string FromWide(const WCHAR* text) {
    return text == nullptr ? u"" : std::u16string(text);
}

Device::Device(const DeviceConfig& config, std::unique_ptr<RegistryStore> registry)
    : config_(config),
      workArea_(config.profile.WorkArea()),
      startup_(config.program),
      registry_(std::move(registry)) {
    cpu.Configure(config.pace, config.scheduleSeed, config.watchdog);
    files_.SetRoot(config.stateDir / "files");
}

Device& Device::Boot(const DeviceConfig& config, std::unique_ptr<RegistryStore> registry) {
    if (theDevice != nullptr) {
        std::fprintf(stderr, "device: booted twice in one host process\n");
        std::abort();
    }
    // Never destroyed: device threads may outlive every other object of the host process.
    theDevice = new Device(config, std::move(registry));
    return *theDevice;
}

Device& Device::Get() {
    if (theDevice == nullptr) {
        std::fprintf(stderr, "device: a platform call before the device was booted\n");
        std::abort();
    }
    return *theDevice;
}

bool Device::Booted() {
    return theDevice != nullptr;
}

void Device::Emit(std::string event, std::vector<std::pair<std::string, EventValue>> fields) {
    Emit(Now(), std::move(event), std::move(fields));
}

void Device::Emit(std::uint32_t t, std::string event,
                  std::vector<std::pair<std::string, EventValue>> fields) {
    events_.Add(DeviceEvent{t, std::move(event), std::move(fields)});
}

std::shared_ptr<DeviceThread> Device::StartThread(std::uint32_t pid, std::function<DWORD()> body,
                                                  bool suspended) {
    std::shared_ptr<DeviceThread> thread = processes_.AddThread(pid);
    thread->suspendCount = suspended ? 1 : 0;
    cpu.Admit(*thread);
    std::thread([this, thread, body = std::move(body)]() {
        SetCurrentThread(thread.get());
        {
            std::unique_lock lock(mutex);
            cpu.AwaitFirstTurn(lock, *thread);
            if (thread->suspendCount > 0) {
                thread->Enter(ThreadState::Suspended);
                cpu.Block(lock, *thread, [&] {
                    return thread->suspendCount == 0 || thread->state == ThreadState::Parked;
                });
                // Its process ended first: the body never begins.
                if (thread->state == ThreadState::Parked) cpu.Park(lock, *thread);
                thread->state = ThreadState::Running;
            }
        }
        DWORD code = body();
        std::unique_lock lock(mutex);
        thread->state = ThreadState::Exited;
        thread->exitCode = code;
        for (EndingListener* listener : endingListeners_) listener->ThreadEnded(*thread);
        DeviceProcess* process = processes_.Process(thread->pid);
        if (process != nullptr && process->mainTid == thread->tid && !process->ended) {
            EndProcess(thread->pid, static_cast<int>(code), nullptr);
        }
        cpu.Changed();
        cpu.Leave(*thread);
    }).detach();
    return thread;
}

std::uint32_t Device::StartProcess(std::string image, HMODULE module, bool system,
                                   std::function<DWORD()> mainBody) {
    DeviceProcess& process = processes_.AddProcess();
    const std::uint32_t pid = process.pid;
    process.image = std::move(image);
    process.module = module;
    process.system = system;
    if (!system) {
        Emit(events::kProcessStart, {{"pid", std::int64_t{pid}}, {"image", process.image}});
    }
    process.mainTid = StartThread(pid, std::move(mainBody))->tid;
    cpu.Changed();
    return pid;
}

void Device::EndProcess(std::uint32_t pid, int exitCode, const char* endedBy) {
    DeviceProcess* process = processes_.MarkEnded(pid, exitCode);
    if (process == nullptr) return;
    handles_.CloseAllOf(pid);
    gdi_.ReleaseAllOf(pid);
    files_.CloseAllOf(pid);
    for (EndingListener* listener : endingListeners_) listener->ProcessEnded(pid);
    processes_.ParkThreadsOf(pid, CurrentThread());
    if (!process->system) {
        std::vector<std::pair<std::string, EventValue>> fields = {{"pid", std::int64_t{pid}},
                                                                  {"code", std::int64_t{exitCode}}};
        if (endedBy != nullptr) fields.emplace_back("ended-by", std::string(endedBy));
        Emit(events::kProcessExit, std::move(fields));
    }
    cpu.Changed();
}

}  // namespace sim
