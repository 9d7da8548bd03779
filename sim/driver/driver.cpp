#include "sim/driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/apps/peer_instance.h"
#include "sim/device/device.h"
#include "sim/device/program_start.h"
#include "sim/driver/driver_boot.h"
#include "sim/shell/task_manager.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"

namespace sim {

namespace {

constexpr int kShutdownExitCode = 1;
std::uint64_t MicrosecondsOf(Milliseconds duration) {
    return duration.count() <= 0 ? 0 : static_cast<std::uint64_t>(duration.count()) * 1000;
}

WindowInfo Describe(const Device& device, const DeviceWindow& window) {
    WindowInfo info;
    info.hwnd = reinterpret_cast<std::uintptr_t>(window.handle);
    info.pid = window.pid;
    info.className = Narrow(window.windowClass.name);
    info.title = Narrow(window.title);
    info.visible = window.visible;
    info.topmost = window.topmost;
    info.x = window.x;
    info.y = window.y;
    info.width = window.width;
    info.height = window.height;
    info.owner = reinterpret_cast<std::uintptr_t>(window.owner);
    info.menuBar = reinterpret_cast<std::uintptr_t>(window.menuBar);
    for (const SoftKey& key : window.softKeys) info.softKeys.push_back(Narrow(key.label));
    (void)device;
    return info;
}

// The device runs while the driver waits: a device thread that waited on it would wait for
// itself.
void RefuseDeviceThread(const char* what) {
    if (CurrentThread() == nullptr) return;
    std::fprintf(stderr, "device: Driver::%s called from a device thread\n", what);
    std::abort();
}

// Idle: no input or task of the shell waits or is under way, and every thread of a running
// process waits for a message with none there for it. Lock held.
bool DeviceIsIdle(Device& device) {
    if (!device.Input().Idle() || !TaskManagerDone(device)) return false;
    for (const auto& [tid, thread] : device.Processes().AllThreads()) {
        if (thread->isInputThread) continue;
        if (thread->state == ThreadState::Exited || thread->state == ThreadState::Parked ||
            thread->state == ThreadState::Suspended) {
            continue;
        }
        const DeviceProcess* process = device.Processes().Process(thread->pid);
        if (process != nullptr && process->ended) continue;
        if (thread->state != ThreadState::WaitingForMessage) return false;
        if (thread->queue.HasSent() || HasMessage(device, *thread)) return false;
    }
    return true;
}

}  // namespace

std::unique_lock<std::mutex> Driver::Lock() const {
    return std::unique_lock(device_.mutex);
}

std::uint32_t Driver::StartProgram(std::string* error, int showCommand) {
    const auto lock = Lock();
    if (device_.Startup().ProgramModule() == nullptr) FailRun("no program image was given");
    std::string why;
    const std::uint32_t pid = StartProgramCopy(device_, showCommand, &why);
    if (pid == 0) {
        if (error != nullptr) {
            *error = why;
        } else {
            std::fprintf(stderr, "device: %s\n", why.c_str());
        }
    }
    return pid;
}

std::uint32_t Driver::StartInProgram(std::function<int()> body) {
    const auto lock = Lock();
    if (device_.Startup().ProgramModule() == nullptr) FailRun("no program image was given");
    device_.Startup().Images().UseFirst();
    return device_.StartProcess(device_.Config().program.path, device_.Startup().ProgramModule(),
                                false,
                                [body = std::move(body)] { return static_cast<DWORD>(body()); });
}

std::uint32_t Driver::StartPeerInstance(const PeerInstanceScript& script) {
    const auto lock = Lock();
    return device_.StartProcess("\\Windows\\peer.exe", kPeerModule, false,
                                [script] { return RunPeerInstance(script); });
}

bool Driver::IsRunning(std::uint32_t pid) const {
    const auto lock = Lock();
    const DeviceProcess* process = device_.Processes().Process(pid);
    return process != nullptr && !process->ended;
}

std::optional<int> Driver::ExitCode(std::uint32_t pid) const {
    const auto lock = Lock();
    const DeviceProcess* process = device_.Processes().Process(pid);
    if (process == nullptr) return std::nullopt;
    return process->exitCode;
}

bool Driver::WaitForExit(std::uint32_t pid, Milliseconds timeout) const {
    return WaitUntil(
        [&] {
            const auto lock = Lock();
            const DeviceProcess* process = device_.Processes().Process(pid);
            return process == nullptr || process->ended;
        },
        timeout);
}

void Driver::Press(std::uint8_t vk) {
    const auto lock = Lock();
    device_.Input().Queue(InputEvent{vk, 0, 0, 0, false});
}

void Driver::Release(std::uint8_t vk) {
    const auto lock = Lock();
    device_.Input().Queue(InputEvent{vk, 0, KEYEVENTF_KEYUP, 0, false});
}

void Driver::Tap(std::uint8_t vk) {
    Press(vk);
    Release(vk);
}

bool Driver::WaitIdle(Milliseconds timeout) const {
    return WaitUntil(
        [this] {
            const auto lock = Lock();
            return DeviceIsIdle(device_);
        },
        timeout);
}

bool Driver::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) const {
    RefuseDeviceThread("WaitUntil");
    auto lock = Lock();
    return device_.cpu.Run(lock, condition, MicrosecondsOf(timeout)) == DeviceCpu::RunEnd::Done;
}

void Driver::Run(Milliseconds duration, const std::function<bool()>& stop) const {
    RefuseDeviceThread("Run");
    auto lock = Lock();
    device_.cpu.Run(
        lock, stop ? stop : [] { return false; }, MicrosecondsOf(duration));
}

std::string Driver::Waits() const {
    const auto lock = Lock();
    std::string report;
    for (const auto& [tid, thread] : device_.Processes().AllThreads()) {
        if (thread->waitingFor.empty() || thread->cpuState != DeviceThread::CpuState::Blocked) {
            continue;
        }
        const DeviceProcess* process = device_.Processes().Process(thread->pid);
        if (process == nullptr || process->ended) continue;
        if (!report.empty()) report += "; ";
        report += "thread " + std::to_string(tid) + " of " + process->image + " (pid " +
                  std::to_string(thread->pid) + ") waits for " + thread->waitingFor;
    }
    return report;
}

std::vector<WindowInfo> Driver::Windows() const {
    const auto lock = Lock();
    std::vector<WindowInfo> result;
    for (HWND handle : sim::Windows(device_).ZOrderFrontFirst()) {
        if (const DeviceWindow* window = sim::Windows(device_).Window(handle)) {
            result.push_back(Describe(device_, *window));
        }
    }
    return result;
}

std::optional<WindowInfo> Driver::FindWindow(const std::string& className) const {
    for (const WindowInfo& window : Windows()) {
        if (window.className == className) return window;
    }
    return std::nullopt;
}

std::optional<WindowInfo> Driver::Foreground() const {
    const auto lock = Lock();
    const DeviceWindow* window = sim::Windows(device_).Window(sim::Windows(device_).Foreground());
    if (window == nullptr) return std::nullopt;
    return Describe(device_, *window);
}

std::size_t Driver::HandleCount(std::uint32_t pid) const {
    const auto lock = Lock();
    return device_.Handles().CountOf(pid);
}

Driver::Counts Driver::Held() const {
    const auto lock = Lock();
    Counts counts;
    for (const auto& [pid, process] : device_.Processes().AllProcesses()) {
        counts.handles += device_.Handles().CountOf(pid);
        counts.drawingObjects += device_.GdiObjects().CountOf(pid);
        ++counts.processRecords;
    }
    for (const auto& [tid, thread] : device_.Processes().AllThreads()) {
        ++counts.threadRecords;
        if (thread->state != ThreadState::Exited && thread->state != ThreadState::Parked) {
            ++counts.liveThreads;
        }
    }
    counts.windows = sim::Windows(device_).All().size();
    counts.events = device_.Events().Events().size();
    return counts;
}

std::optional<browser::BrowserStatus> Driver::Browser() const {
    std::optional<browser::BrowserStatus> status = browser::CurrentStatus();
    if (!status) return std::nullopt;
    const auto lock = Lock();
    const DeviceWindow* window = sim::Windows(device_).Window(reinterpret_cast<HWND>(status->hwnd));
    if (window == nullptr) return std::nullopt;
    status->pid = window->pid;
    return status;
}

std::vector<DeviceEvent> Driver::Events() const {
    const auto lock = Lock();
    return device_.Events().Events();
}

std::vector<DeviceEvent> Driver::Events(const std::string& kind) const {
    std::vector<DeviceEvent> result;
    for (DeviceEvent& event : Events()) {
        if (event.event == kind) result.push_back(std::move(event));
    }
    return result;
}

void Driver::OnEvent(std::function<void(const DeviceEvent&)> listener) {
    const auto lock = Lock();
    device_.Events().AddListener(std::move(listener));
}

void Driver::WaitForListeners() const {
    device_.Events().WaitDelivered();
}

std::vector<TraceEntry> Driver::Trace(std::uint32_t pid) const {
    const auto lock = Lock();
    std::vector<TraceEntry> result;
    for (const TraceEntry& entry : device_.Trace().Entries()) {
        if (entry.pid == pid) result.push_back(entry);
    }
    return result;
}

std::vector<TraceEntry> Driver::Trace(std::uint32_t pid, const std::string& function) const {
    std::vector<TraceEntry> result;
    for (TraceEntry& entry : Trace(pid)) {
        if (entry.function == function) result.push_back(std::move(entry));
    }
    return result;
}

std::size_t Driver::CallCount(std::uint32_t pid, const std::string& function) const {
    const auto lock = Lock();
    return device_.Trace().Count(pid, function);
}

bool Driver::NamedMutexExists(const std::u16string& name) const {
    const auto lock = Lock();
    return device_.Handles().NamedMutex(name) != nullptr;
}

std::uint32_t Driver::Now() const {
    const auto lock = Lock();
    return device_.Now();
}

const DeviceProfile& Driver::Profile() const {
    return device_.Config().profile;
}

bool Driver::PostToWindow(std::uintptr_t hwnd, std::uint32_t message, std::uint64_t wParam,
                          std::int64_t lParam) {
    const auto lock = Lock();
    const HWND handle = reinterpret_cast<HWND>(hwnd);
    const DeviceWindow* window = sim::Windows(device_).Window(handle);
    DeviceThread* thread = window != nullptr ? device_.Processes().Thread(window->tid) : nullptr;
    if (thread == nullptr) return false;
    thread->queue.Post(MSG{handle,
                           message,
                           static_cast<WPARAM>(wParam),
                           static_cast<LPARAM>(lParam),
                           device_.TickCount(),
                           {0, 0}});
    return true;
}

void Driver::InjectFault(FaultSpec fault) {
    const auto lock = Lock();
    device_.Faults().Add(std::move(fault));
}

void Driver::KeepCallStacks() {
    const auto lock = Lock();
    device_.Trace().KeepCallStacks(true);
}

void Driver::ClearFaults() {
    const auto lock = Lock();
    device_.Faults().Clear();
}

void Driver::SetTickOffset(std::uint32_t offset) {
    const auto lock = Lock();
    device_.Clock().SetTickOffset(offset);
}

void Driver::SetPace(Pace pace) {
    const auto lock = Lock();
    device_.cpu.SetPace(pace);
}

void Driver::SetWorkArea(const ScreenRect& workArea) {
    const auto lock = Lock();
    device_.SetWorkArea(workArea);
}

void Driver::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    {
        const auto lock = Lock();
        std::vector<std::uint32_t> running;
        for (const auto& [pid, process] : device_.Processes().AllProcesses()) {
            if (!process.system && !process.ended) running.push_back(pid);
        }
        for (std::uint32_t pid : running) device_.EndProcess(pid, kShutdownExitCode, "shutdown");
    }
    // The listeners have everything, the ends of the processes included.
    device_.Events().WaitDelivered();
}

}  // namespace sim
