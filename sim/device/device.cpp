#include "sim/device/device.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sim/device/key_event_fields.h"
#include "sim/window/activation.h"
#include "sim/window/window_invalidation.h"
#include "sim/window/window_procedure.h"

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

Device& Device::Boot(const DeviceConfig& config) {
    if (theDevice != nullptr) {
        std::fprintf(stderr, "device: booted twice in one host process\n");
        std::abort();
    }
    // Never destroyed: device threads may outlive every other object of the host process.
    theDevice = new Device();
    theDevice->config = config;
    theDevice->programImages = ProgramImages(config.program);
    theDevice->workArea = config.profile.WorkArea();
    theDevice->cpu.Configure(config.pace, config.scheduleSeed, config.watchdog);
    theDevice->files.SetRoot(config.stateDir / "files");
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

std::uint32_t Device::Now() const {
    return static_cast<std::uint32_t>(cpu.NowUs() / 1000);
}

void Device::Emit(std::string event, std::vector<std::pair<std::string, EventValue>> fields) {
    Emit(Now(), std::move(event), std::move(fields));
}

void Device::Emit(std::uint32_t t, std::string event,
                  std::vector<std::pair<std::string, EventValue>> fields) {
    events.Add(DeviceEvent{t, std::move(event), std::move(fields)});
}

DeviceProcess* Device::Process(std::uint32_t pid) {
    auto it = processes.find(pid);
    return it == processes.end() ? nullptr : &it->second;
}

DeviceThread* Device::Thread(std::uint32_t tid) {
    auto it = threads.find(tid);
    return it == threads.end() ? nullptr : it->second.get();
}

std::shared_ptr<DeviceThread> Device::StartThread(std::uint32_t pid, std::function<DWORD()> body,
                                                  bool suspended) {
    auto thread = std::make_shared<DeviceThread>();
    thread->tid = nextTid++;
    thread->pid = pid;
    thread->suspendCount = suspended ? 1 : 0;
    threads[thread->tid] = thread;
    cpu.Admit(*thread);
    std::thread([this, thread, body = std::move(body)]() {
        SetCurrentThread(thread.get());
        {
            std::unique_lock lock(mutex);
            cpu.AwaitFirstTurn(lock, *thread);
            if (thread->suspendCount > 0) {
                thread->state = ThreadState::Suspended;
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
        std::vector<HWND> own;
        for (const auto& [value, window] : windows) {
            if (window.tid == thread->tid) own.push_back(window.handle);
        }
        for (HWND handle : own) RemoveWindow(handle);
        DeviceProcess* process = Process(thread->pid);
        if (process != nullptr && process->mainTid == thread->tid && !process->ended) {
            EndProcess(thread->pid, static_cast<int>(code), false);
        }
        cpu.Changed();
        cpu.Leave(*thread);
    }).detach();
    return thread;
}

bool Device::IsSystemProcess(std::uint32_t pid) const {
    auto it = processes.find(pid);
    return it != processes.end() && it->second.system;
}

std::uint32_t Device::StartProcess(std::string image, HMODULE module, bool system,
                                   std::function<DWORD()> mainBody) {
    std::uint32_t pid = nextPid++;
    DeviceProcess& process = processes[pid];
    process.pid = pid;
    process.image = std::move(image);
    process.module = module;
    process.system = system;
    if (!system) {
        Emit("process-start", {{"pid", std::int64_t{pid}}, {"image", process.image}});
    }
    process.mainTid = StartThread(pid, std::move(mainBody))->tid;
    cpu.Changed();
    return pid;
}

void Device::EndProcess(std::uint32_t pid, int exitCode, bool byShutdown) {
    DeviceProcess* process = Process(pid);
    if (process == nullptr || process->ended) return;
    process->ended = true;
    process->exitCode = exitCode;
    handles.CloseAllOf(pid);
    gdi.ReleaseAllOf(pid);
    files.CloseAllOf(pid);
    std::vector<HWND> own;
    for (const auto& [value, window] : windows) {
        if (window.pid == pid) own.push_back(window.handle);
    }
    for (HWND handle : own) RemoveWindow(handle);
    std::erase_if(classes, [pid](const WindowClass& c) { return c.pid == pid; });
    DeviceThread* self = CurrentThread();
    for (auto& [tid, thread] : threads) {
        if (thread->pid != pid || thread->state == ThreadState::Exited) continue;
        if (self != nullptr && self->tid == tid) continue;
        thread->state = ThreadState::Parked;
    }
    if (!process->system) {
        std::vector<std::pair<std::string, EventValue>> fields = {{"pid", std::int64_t{pid}},
                                                                  {"code", std::int64_t{exitCode}}};
        if (byShutdown) fields.emplace_back("ended-by", std::string("shutdown"));
        Emit("process-exit", std::move(fields));
    }
    cpu.Changed();
}

bool Device::IsIdle() {
    if (!inputQueue.empty() || inputBusy) return false;
    for (const auto& [tid, thread] : threads) {
        if (thread->isInputThread) continue;
        if (thread->state == ThreadState::Exited || thread->state == ThreadState::Parked ||
            thread->state == ThreadState::Suspended) {
            continue;
        }
        auto process = processes.find(thread->pid);
        if (process != processes.end() && process->second.ended) continue;
        if (thread->state != ThreadState::WaitingForMessage) return false;
        if (!thread->queue.sent.empty() || HasMessage(*this, *thread)) return false;
    }
    return true;
}

DeviceWindow* Device::Window(HWND handle) {
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == windows.end() ? nullptr : &it->second;
}

const DeviceWindow* Device::Window(HWND handle) const {
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == windows.end() ? nullptr : &it->second;
}

const WindowClass* Device::FindClass(std::uint32_t pid, const WCHAR* name) const {
    const WindowClass* systemClass = nullptr;
    for (const WindowClass& c : classes) {
        bool match = IS_INTRESOURCE(name)
                         ? c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                         : EqualsIgnoringCase(c.name, name);
        if (!match) continue;
        if (c.pid == pid) return &c;
        if (c.pid == 0) systemClass = &c;
    }
    return systemClass;
}

void Device::SetForeground(HWND handle) {
    if (handle == foreground) return;
    foreground = handle;
    const DeviceWindow* window = Window(handle);
    if (window != nullptr && window->owner != nullptr) {
        if (DeviceWindow* owner = Window(window->owner)) owner->lastActivePopup = handle;
    }
    Emit("foreground",
         {{"hwnd", HandleNumber(handle)},
          {"class", window == nullptr ? std::string() : Narrow(window->windowClass.name)}});
    cpu.Changed();
}

HWND Device::NextForegroundCandidate(HWND leaving) const {
    // An owned window hands the foreground back to its owner while that is visible.
    if (const DeviceWindow* window = Window(leaving)) {
        const DeviceWindow* owner = Window(window->owner);
        if (owner != nullptr && owner->visible && !owner->destroying) return owner->handle;
    }
    for (HWND handle : zOrder) {
        if (handle == leaving) continue;
        const DeviceWindow* window = Window(handle);
        if (window == nullptr || !window->visible || window->destroying || window->IsMenuBar()) {
            continue;
        }
        return handle;
    }
    return nullptr;
}

void Device::ReportUnreadKeys(const DeviceWindow& window) {
    const DeviceThread* thread = Thread(window.tid);
    if (thread == nullptr) return;
    for (const MSG& msg : thread->queue.input) {
        if (msg.hwnd != window.handle) continue;
        Emit("key-discarded",
             WindowKeyFields(window.handle, Narrow(window.windowClass.name),
                             msg.message == WM_KEYDOWN, static_cast<std::uint32_t>(msg.wParam)));
    }
}

void Device::RemoveWindow(HWND handle) {
    DeviceWindow* window = Window(handle);
    if (window == nullptr) return;
    // Children and the windows it owns on its own thread go with it; a window that another
    // thread owns outlives its owner, as on Win32, and is only let go of.
    std::vector<HWND> dependants;
    for (auto& [value, other] : windows) {
        if (other.parent == handle || (other.owner == handle && other.tid == window->tid)) {
            dependants.push_back(other.handle);
        } else if (other.owner == handle) {
            other.owner = nullptr;
        }
    }
    for (HWND dependant : dependants) RemoveWindow(dependant);
    window = Window(handle);
    if (window == nullptr) return;
    const bool wasForeground = foreground == handle;
    HWND next = wasForeground ? NextForegroundCandidate(handle) : nullptr;
    std::erase(zOrder, handle);
    if (DeviceWindow* parent = Window(window->parent)) std::erase(parent->children, handle);
    ForgetWindow(*this, handle);
    bool report = !IsSystemProcess(window->pid);
    if (report) ReportUnreadKeys(*window);
    windows.erase(reinterpret_cast<std::uintptr_t>(handle));
    for (auto& [value, other] : windows) {
        if (other.menuBar == handle) other.menuBar = nullptr;
        if (other.lastActivePopup == handle) other.lastActivePopup = nullptr;
    }
    if (report) {
        Emit("window-destroy", {{"hwnd", HandleNumber(handle)}});
    }
    if (wasForeground) MakeForeground(*this, nullptr, next);
    cpu.Changed();
}

void Device::ShowState(DeviceWindow& window, bool visible) {
    if (window.visible == visible) return;
    window.visible = visible;
    HWND handle = window.handle;
    if (!IsSystemProcess(window.pid)) {
        Emit(visible ? "window-show" : "window-hide", {{"hwnd", HandleNumber(handle)}});
    }
    if (visible) {
        InvalidateTree(*this, window);
    }
    if (!visible) DropUpdateTree(*this, window);
    cpu.Changed();
}

}  // namespace sim
