#include "sim/driver/driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/apps/peer_instance.h"
#include "sim/device/device.h"
#include "sim/device/program_start.h"
#include "sim/input/input_thread.h"
#include "sim/shell/desktop_shell.h"
#include "sim/shell/key_click_setting.h"
#include "sim/shell/menu_bar_window.h"
#include "sim/shell/task_manager.h"
#include "sim/window/window_cleanup.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"

namespace sim {

namespace {

constexpr int kShutdownExitCode = 1;
// Device time the shell has to show its Home screen at boot.
constexpr std::uint64_t kBootLimitUs = 60'000'000;
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(0x00010000);
const HMODULE kShellModule = reinterpret_cast<HMODULE>(0x00020000);
const HMODULE kPeerModule = reinterpret_cast<HMODULE>(0x00030000);
const HMODULE kBrowserModule = reinterpret_cast<HMODULE>(0x00040000);
const HMODULE kCoredllModule = reinterpret_cast<HMODULE>(0x03F00000);

// Set once, as the device boots.
std::string failSpeaker = "device";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", failSpeaker.c_str(), message.c_str());
    std::exit(2);
}

std::uint64_t MicrosecondsOf(Milliseconds duration) {
    return duration.count() <= 0 ? 0 : static_cast<std::uint64_t>(duration.count()) * 1000;
}

std::u16string FileName(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    return Widen(slash == std::string::npos ? path : path.substr(slash + 1));
}

template <typename Function>
FARPROC Export(Function function) {
    // Through the generic function type, which converts to every other without a warning.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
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

// Why the device could not keep its registry and its files in `stateDir`, or empty. Without
// this check a run would go on and only its screen would show what was never written.
std::string UnusableStateDir(const std::filesystem::path& stateDir) {
    const std::filesystem::path files = stateDir / "files";
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(files, error)) &&
        !std::filesystem::is_directory(files, error)) {
        return "cannot use " + files.string() + " as the device's file system: it is not a folder";
    }
    std::filesystem::create_directories(files, error);
    if (error) {
        return "cannot make the device's file system " + files.string() + ": " + error.message();
    }
    for (const std::filesystem::path& dir : {stateDir, files}) {
        std::string probe = (dir / ".quorvel-probe-XXXXXX").string();
        const int fd = mkstemp(probe.data());
        if (fd < 0) {
            return "cannot write in " + dir.string() +
                   " (the device's state): " + std::strerror(errno);
        }
        close(fd);
        unlink(probe.c_str());
    }
    return {};
}

// The device runs while the driver waits: a device thread that waited on it would wait for
// itself.
void RefuseDeviceThread(const char* what) {
    if (CurrentThread() == nullptr) return;
    std::fprintf(stderr, "device: Driver::%s called from a device thread\n", what);
    std::abort();
}

std::filesystem::path FreshStateDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-device-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary state directory");
    return pattern;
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

Driver::Driver(const DriverOptions& options, const Schedule& schedule) {
    failSpeaker = options.speaker;
    std::optional<DeviceProfile> profile = DeviceProfile::Named(options.profile);
    if (!profile) {
        Fail("unknown device profile '" + options.profile + "' (" + DeviceProfile::NamesInWords() +
             ")");
    }
    ownsStateDir_ = options.stateDir.empty();
    stateDir_ = ownsStateDir_ ? FreshStateDir() : options.stateDir;
    std::error_code error;
    std::filesystem::create_directories(stateDir_, error);
    if (error) Fail("cannot use state directory " + stateDir_.string() + ": " + error.message());
    // Before anything runs: a registry file that cannot be read stops the device, and stays
    // as it was.
    std::string registryError;
    std::unique_ptr<RegistryStore> registry = RegistryStore::Open(stateDir_, &registryError);
    if (!registry) Fail(registryError);
    if (std::string why = UnusableStateDir(stateDir_); !why.empty()) Fail(why);

    Device& device = Device::Boot(DeviceConfig{*profile, stateDir_, options.program, schedule.pace,
                                               schedule.seed, schedule.watchdog});
    std::unique_lock lock(device.mutex);
    // Never destroyed, as the device.
    device.AddEndingListener(*new WindowCleanup(device));
    WindowManager& windows = WindowManager::Boot(device);
    device.registry = std::move(registry);
    device.events.KeepLatest(options.keptEvents);

    DeviceModule coredll;
    coredll.handle = kCoredllModule;
    coredll.name = u"coredll.dll";
    coredll.exports[u"SetWindowsHookExW"] = Export(&::SetWindowsHookExW);
    coredll.exports[u"CallNextHookEx"] = Export(&::CallNextHookEx);
    coredll.exports[u"UnhookWindowsHookEx"] = Export(&::UnhookWindowsHookEx);
    device.modules[kCoredllModule] = std::move(coredll);

    if (options.program.entry != nullptr) {
        DeviceModule program;
        program.handle = kProgramModule;
        program.name = FileName(options.program.path);
        std::string parseError;
        program.resources = ResourceFile::Parse(options.program.resources, &parseError);
        if (!program.resources) Fail("the program's resources cannot be read: " + parseError);
        program.strings = StringTableImage::Build(*program.resources);
        device.modules[kProgramModule] = std::move(program);
        device.programModule = kProgramModule;
    }
    device.modules[kShellModule] =
        DeviceModule{kShellModule, u"shell32.exe", std::nullopt, nullptr, {}};
    device.modules[kPeerModule] = DeviceModule{kPeerModule, u"peer.exe", std::nullopt, nullptr, {}};
    device.modules[kBrowserModule] =
        DeviceModule{kBrowserModule, u"iexplore.exe", std::nullopt, nullptr, {}};

    WindowClass menuBar;
    menuBar.name = kMenuBarClass;
    menuBar.proc = MenuBarProc;
    windows.Classes().Register(menuBar);

    device.shellPid = device.StartProcess("\\Windows\\shell32.exe", kShellModule, true,
                                          [] { return RunDesktopShell(); });
    auto input = device.StartThread(device.shellPid, [] { return RunInputThread(); });
    input->isInputThread = true;
    // Input goes first, as the raw input thread of Win32 and the phone's input thread do.
    input->priority = THREAD_PRIORITY_HIGHEST;
    const bool booted = device.cpu.Run(
                            lock,
                            [&] {
                                std::lock_guard look(device.mutex);
                                return sim::Windows(device).HomeScreen() != nullptr;
                            },
                            kBootLimitUs) == DeviceCpu::RunEnd::Done;
    if (!booted) Fail("the shell did not start");
}

Driver::~Driver() {
    Shutdown();
    // A directory made for this run only is nobody else's to keep.
    if (ownsStateDir_) {
        std::error_code error;
        std::filesystem::remove_all(stateDir_, error);
    }
}

std::uint32_t Driver::StartProgram(std::string* error, int showCommand) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    if (device.programModule == nullptr) Fail("no program image was given");
    std::string why;
    const std::uint32_t pid = StartProgramCopy(device, showCommand, &why);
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
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    if (device.programModule == nullptr) Fail("no program image was given");
    device.programImages.UseFirst();
    return device.StartProcess(device.config.program.path, device.programModule, false,
                               [body = std::move(body)] { return static_cast<DWORD>(body()); });
}

std::uint32_t Driver::StartPeerInstance(const PeerInstanceScript& script) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.StartProcess("\\Windows\\peer.exe", kPeerModule, false,
                               [script] { return RunPeerInstance(script); });
}

bool Driver::IsRunning(std::uint32_t pid) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    const DeviceProcess* process = device.Processes().Process(pid);
    return process != nullptr && !process->ended;
}

std::optional<int> Driver::ExitCode(std::uint32_t pid) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    const DeviceProcess* process = device.Processes().Process(pid);
    if (process == nullptr) return std::nullopt;
    return process->exitCode;
}

bool Driver::WaitForExit(std::uint32_t pid, Milliseconds timeout) const {
    return WaitUntil(
        [&] {
            Device& device = Device::Get();
            std::lock_guard lock(device.mutex);
            const DeviceProcess* process = device.Processes().Process(pid);
            return process == nullptr || process->ended;
        },
        timeout);
}

void Driver::Press(std::uint8_t vk) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.Input().Queue(InputEvent{vk, 0, 0, 0, false});
}

void Driver::Release(std::uint8_t vk) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.Input().Queue(InputEvent{vk, 0, KEYEVENTF_KEYUP, 0, false});
}

void Driver::Tap(std::uint8_t vk) {
    Press(vk);
    Release(vk);
}

bool Driver::WaitIdle(Milliseconds timeout) const {
    return WaitUntil(
        [] {
            Device& device = Device::Get();
            std::lock_guard lock(device.mutex);
            return DeviceIsIdle(device);
        },
        timeout);
}

bool Driver::WaitUntil(const std::function<bool()>& condition, Milliseconds timeout) const {
    RefuseDeviceThread("WaitUntil");
    Device& device = Device::Get();
    std::unique_lock lock(device.mutex);
    return device.cpu.Run(lock, condition, MicrosecondsOf(timeout)) == DeviceCpu::RunEnd::Done;
}

void Driver::Run(Milliseconds duration, const std::function<bool()>& stop) const {
    RefuseDeviceThread("Run");
    Device& device = Device::Get();
    std::unique_lock lock(device.mutex);
    device.cpu.Run(
        lock, stop ? stop : [] { return false; }, MicrosecondsOf(duration));
}

std::string Driver::Waits() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    std::string report;
    for (const auto& [tid, thread] : device.Processes().AllThreads()) {
        if (thread->waitingFor.empty() || thread->cpuState != DeviceThread::CpuState::Blocked) {
            continue;
        }
        const DeviceProcess* process = device.Processes().Process(thread->pid);
        if (process == nullptr || process->ended) continue;
        if (!report.empty()) report += "; ";
        report += "thread " + std::to_string(tid) + " of " + process->image + " (pid " +
                  std::to_string(thread->pid) + ") waits for " + thread->waitingFor;
    }
    return report;
}

std::vector<WindowInfo> Driver::Windows() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    std::vector<WindowInfo> result;
    for (HWND handle : sim::Windows(device).ZOrderFrontFirst()) {
        if (const DeviceWindow* window = sim::Windows(device).Window(handle)) {
            result.push_back(Describe(device, *window));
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
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    const DeviceWindow* window = sim::Windows(device).Window(sim::Windows(device).Foreground());
    if (window == nullptr) return std::nullopt;
    return Describe(device, *window);
}

std::size_t Driver::HandleCount(std::uint32_t pid) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.handles.CountOf(pid);
}

Driver::Counts Driver::Held() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    Counts counts;
    for (const auto& [pid, process] : device.Processes().AllProcesses()) {
        counts.handles += device.handles.CountOf(pid);
        counts.drawingObjects += device.gdi.CountOf(pid);
        ++counts.processRecords;
    }
    for (const auto& [tid, thread] : device.Processes().AllThreads()) {
        ++counts.threadRecords;
        if (thread->state != ThreadState::Exited && thread->state != ThreadState::Parked) {
            ++counts.liveThreads;
        }
    }
    counts.windows = sim::Windows(device).All().size();
    counts.events = device.events.Events().size();
    return counts;
}

std::optional<browser::BrowserStatus> Driver::Browser() const {
    std::optional<browser::BrowserStatus> status = browser::CurrentStatus();
    if (!status) return std::nullopt;
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    const DeviceWindow* window = sim::Windows(device).Window(reinterpret_cast<HWND>(status->hwnd));
    if (window == nullptr) return std::nullopt;
    status->pid = window->pid;
    return status;
}

std::vector<DeviceEvent> Driver::Events() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.events.Events();
}

std::vector<DeviceEvent> Driver::Events(const std::string& kind) const {
    std::vector<DeviceEvent> result;
    for (DeviceEvent& event : Events()) {
        if (event.event == kind) result.push_back(std::move(event));
    }
    return result;
}

void Driver::OnEvent(std::function<void(const DeviceEvent&)> listener) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.events.AddListener(std::move(listener));
}

void Driver::WaitForListeners() const {
    Device::Get().events.WaitDelivered();
}

std::vector<TraceEntry> Driver::Trace(std::uint32_t pid) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    std::vector<TraceEntry> result;
    for (const TraceEntry& entry : device.trace.Entries()) {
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
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.trace.Count(pid, function);
}

bool Driver::NamedMutexExists(const std::u16string& name) const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    auto it = device.namedMutexes.find(name);
    return it != device.namedMutexes.end() && !it->second.expired();
}

std::uint32_t Driver::Now() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.Now();
}

const DeviceProfile& Driver::Profile() const {
    return Device::Get().config.profile;
}

bool Driver::SetRegistryString(std::uint32_t root, std::u16string_view path,
                               std::u16string_view name, std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return SetRegistryValue(root, path, name, REG_SZ, bytes);
}

bool Driver::SetRegistryValue(std::uint32_t root, std::u16string_view path,
                              std::u16string_view name, std::uint32_t type,
                              std::span<const std::uint8_t> data) {
    Device& device = Device::Get();
    // Saved without the device lock, as the device's registry operations save.
    RegistryStore& registry = *device.registry;
    const KeyCreateResult key = registry.CreateKey(root, path);
    if (key.status != kErrorSuccess) return false;
    if (registry.SetValue(key.key, name, type, data) != kErrorSuccess) return false;
    // As the device's own settings apply a change: at once, without a notification.
    std::lock_guard lock(device.mutex);
    device.Input().SetKeyClicksOn(KeyClickSettingOn(registry));
    return true;
}

bool Driver::ChangeRegistryValue(std::uint32_t root, std::u16string_view path,
                                 std::u16string_view name, std::uint32_t type,
                                 std::span<const std::uint8_t> data) {
    RegistryStore& registry = *Device::Get().registry;
    const KeyCreateResult key = registry.CreateKey(root, path);
    return key.status == kErrorSuccess &&
           registry.SetValue(key.key, name, type, data) == kErrorSuccess;
}

bool Driver::DeleteRegistryValue(std::uint32_t root, std::u16string_view path,
                                 std::u16string_view name) {
    return Device::Get().registry->DeleteValue(root, path, name) == kErrorSuccess;
}

bool Driver::DeleteRegistryKey(std::uint32_t root, std::u16string_view path) {
    return Device::Get().registry->DeleteKey(root, path) == kErrorSuccess;
}

void Driver::NotifySettingsChange(std::uint32_t wParam) {
    std::uintptr_t desktop = 0;
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        desktop = reinterpret_cast<std::uintptr_t>(sim::Windows(device).HomeScreen());
    }
    PostToWindow(desktop, WM_SETTINGCHANGE, wParam, 0);
}

bool Driver::PostToWindow(std::uintptr_t hwnd, std::uint32_t message, std::uint64_t wParam,
                          std::int64_t lParam) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    const HWND handle = reinterpret_cast<HWND>(hwnd);
    const DeviceWindow* window = sim::Windows(device).Window(handle);
    DeviceThread* thread = window != nullptr ? device.Processes().Thread(window->tid) : nullptr;
    if (thread == nullptr) return false;
    thread->queue.Post(MSG{handle,
                           message,
                           static_cast<WPARAM>(wParam),
                           static_cast<LPARAM>(lParam),
                           device.TickCount(),
                           {0, 0}});
    return true;
}

std::optional<RegistryValue> Driver::GetRegistryValue(std::uint32_t root, std::u16string_view path,
                                                      std::u16string_view name) const {
    return Device::Get().registry->GetValue(root, path, name);
}

bool Driver::RegistryKeyExists(std::uint32_t root, std::u16string_view path) const {
    return Device::Get().registry->KeyExists(root, path);
}

bool Driver::KeyClicksOn() const {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    return device.Input().KeyClicksOn();
}

std::size_t Driver::SettingsChangeCount() const {
    return Events("settings-change").size();
}

void Driver::InjectFault(FaultSpec fault) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.faults.Add(std::move(fault));
}

void Driver::KeepCallStacks() {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.trace.KeepCallStacks(true);
}

void Driver::ClearFaults() {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.faults.Clear();
}

void Driver::SetTickOffset(std::uint32_t offset) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.tickOffset = offset;
}

void Driver::SetPace(Pace pace) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.cpu.SetPace(pace);
}

void Driver::SetWorkArea(const ScreenRect& workArea) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    device.workArea = workArea;
}

void Driver::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    Device& device = Device::Get();
    {
        std::lock_guard lock(device.mutex);
        std::vector<std::uint32_t> running;
        for (const auto& [pid, process] : device.Processes().AllProcesses()) {
            if (!process.system && !process.ended) running.push_back(pid);
        }
        for (std::uint32_t pid : running) device.EndProcess(pid, kShutdownExitCode, "shutdown");
    }
    // The listeners have everything, the ends of the processes included.
    device.events.WaitDelivered();
}

}  // namespace sim
