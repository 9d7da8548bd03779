// Booting the phone: its state folder, its registry, its modules, the shell and the input
// thread; what a fresh phone holds.
#include "sim/driver/driver_boot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/input/input_thread.h"
#include "sim/shell/desktop_shell.h"
#include "sim/shell/menu_bar_window.h"
#include "sim/window/window_cleanup.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// Device time the shell has to show its Home screen at boot.
constexpr std::uint64_t kBootLimitUs = 60'000'000;

// Set once, as the device boots.
std::string failSpeaker = "device";

std::u16string FileName(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    return Widen(slash == std::string::npos ? path : path.substr(slash + 1));
}

template <typename Function>
FARPROC Export(Function function) {
    // Through the generic function type, which converts to every other without a warning.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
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

std::filesystem::path FreshStateDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-device-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) FailRun("cannot make a temporary state directory");
    return pattern;
}

// The system library, the program's image when there is one, and the device's own programs.
void LoadModules(Device& device, const ProgramImage& image) {
    DeviceModule coredll;
    coredll.handle = kCoredllModule;
    coredll.name = u"coredll.dll";
    coredll.exports[u"SetWindowsHookExW"] = Export(&::SetWindowsHookExW);
    coredll.exports[u"CallNextHookEx"] = Export(&::CallNextHookEx);
    coredll.exports[u"UnhookWindowsHookEx"] = Export(&::UnhookWindowsHookEx);
    device.Modules().Add(std::move(coredll));

    if (image.entry != nullptr) {
        DeviceModule program;
        program.handle = kProgramModule;
        program.name = FileName(image.path);
        std::string parseError;
        program.resources = ResourceFile::Parse(image.resources, &parseError);
        if (!program.resources) FailRun("the program's resources cannot be read: " + parseError);
        program.strings = StringTableImage::Build(*program.resources);
        device.Modules().Add(std::move(program));
        device.Startup().SetProgramModule(kProgramModule);
    }
    device.Modules().Add(DeviceModule{kShellModule, u"shell32.exe", std::nullopt, nullptr, {}});
    device.Modules().Add(DeviceModule{kPeerModule, u"peer.exe", std::nullopt, nullptr, {}});
    device.Modules().Add(DeviceModule{kBrowserModule, u"iexplore.exe", std::nullopt, nullptr, {}});
}

}  // namespace

void FailRun(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", failSpeaker.c_str(), message.c_str());
    std::exit(2);
}

Driver::Driver(const DriverOptions& options, const Schedule& schedule)
    : device_(Boot(options, schedule)) {}

Device& Driver::Boot(const DriverOptions& options, const Schedule& schedule) {
    failSpeaker = options.speaker;
    std::optional<DeviceProfile> profile = DeviceProfile::Named(options.profile);
    if (!profile) {
        FailRun("unknown device profile '" + options.profile + "' (" +
                DeviceProfile::NamesInWords() + ")");
    }
    ownsStateDir_ = options.stateDir.empty();
    stateDir_ = ownsStateDir_ ? FreshStateDir() : options.stateDir;
    std::error_code error;
    std::filesystem::create_directories(stateDir_, error);
    if (error) FailRun("cannot use state directory " + stateDir_.string() + ": " + error.message());
    // Before anything runs: a registry file that cannot be read stops the device, and stays
    // as it was.
    std::string registryError;
    std::unique_ptr<RegistryStore> registry = RegistryStore::Open(stateDir_, &registryError);
    if (!registry) FailRun(registryError);
    if (std::string why = UnusableStateDir(stateDir_); !why.empty()) FailRun(why);

    Device& device = Device::Boot(DeviceConfig{*profile, stateDir_, options.program, schedule.pace,
                                               schedule.seed, schedule.watchdog},
                                  std::move(registry));
    std::unique_lock lock(device.mutex);
    // Never destroyed, as the device.
    device.AddEndingListener(*new WindowCleanup(device));
    WindowManager& windows = WindowManager::Boot(device);
    device.Events().KeepLatest(options.keptEvents);
    LoadModules(device, options.program);

    WindowClass menuBar;
    menuBar.name = kMenuBarClass;
    menuBar.proc = MenuBarProc;
    windows.Classes().Register(menuBar);

    const std::uint32_t shellPid = device.StartProcess("\\Windows\\shell32.exe", kShellModule, true,
                                                       [] { return RunDesktopShell(); });
    device.Startup().SetShellPid(shellPid);
    auto input = device.StartThread(shellPid, [] { return RunInputThread(); });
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
    if (!booted) FailRun("the shell did not start");
    return device;
}

Driver::~Driver() {
    Shutdown();
    // A directory made for this run only is nobody else's to keep.
    if (ownsStateDir_) {
        std::error_code error;
        std::filesystem::remove_all(stateDir_, error);
    }
}

}  // namespace sim
