#include "sim/shell/application_close.h"

#include "sim/text/event_names.h"
#include "sim/text/unicode_text.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

bool ProcessGone(const Device& device, std::uint32_t pid) {
    const DeviceProcess* process = device.Processes().Process(pid);
    return process == nullptr || process->ended;
}

}  // namespace

void PostToApplication(Device& device, HWND window, UINT message) {
    const DeviceWindow* target = Windows(device).Window(window);
    DeviceThread* thread = target != nullptr ? device.Processes().Thread(target->tid) : nullptr;
    if (thread == nullptr) return;
    thread->queue.Post(MSG{window, message, 0, 0, device.TickCount(), {0, 0}});
}

void CloseApplication(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& self,
                      HWND window) {
    const DeviceWindow* target = Windows(device).Window(window);
    if (target == nullptr) return;
    const std::uint32_t pid = target->pid;
    const std::string windowClass = Narrow(target->windowClass.name);
    device.Emit(events::kClose,
                {{"hwnd", static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(window))},
                 {"class", windowClass},
                 {"pid", std::int64_t{pid}}});
    PostToApplication(device, window, WM_CLOSE);
    const std::uint64_t deadline = device.cpu.NowUs() + std::uint64_t{kCloseGraceMs} * 1000;
    self.waitingFor = "the end of process " + std::to_string(pid) + " after its WM_CLOSE";
    while (!ProcessGone(device, pid) && device.cpu.NowUs() < deadline) {
        device.cpu.Block(
            lock, self, [&] { return ProcessGone(device, pid); }, deadline);
    }
    self.waitingFor.clear();
    const bool closed = ProcessGone(device, pid);
    if (!closed) device.EndProcess(pid, kEndedExitCode, "task-manager");
    device.Emit(events::kCloseOutcome, {{"class", windowClass},
                                        {"pid", std::int64_t{pid}},
                                        {"outcome", std::string(closed ? "closed" : "ended")}});
}

}  // namespace sim
