#include "sim/shell/task_manager.h"

#include <deque>
#include <optional>

#include "sim/shell/application_close.h"
#include "sim/shell/low_memory.h"
#include "sim/text/event_names.h"
#include "sim/text/unicode_text.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

struct Task {
    std::optional<std::string> closeClass;  // End for this class; none: low memory
};

// Guarded by the device lock. The thread starts with the first task, so that a run that asks
// for none is the run it always was.
struct TaskQueue {
    std::deque<Task> waiting;
    bool busy = false;
    bool started = false;
};

// One device per host process, and its queue lives as long as the device.
TaskQueue& Queue() {
    static auto* queue = new TaskQueue();
    return *queue;
}

// The application window of the class nearest the front, or null.
HWND ApplicationWindowOf(Device& device, const std::string& windowClass) {
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window == nullptr || window->destroying || !window->IsTopLevel()) continue;
        if (Narrow(window->windowClass.name) != windowClass) continue;
        const DeviceProcess* process = device.Processes().Process(window->pid);
        if (process != nullptr && !process->ended && !process->system) return handle;
    }
    return nullptr;
}

void Do(Device& device, std::unique_lock<std::mutex>& lock, DeviceThread& self, const Task& task) {
    if (!task.closeClass) {
        RelieveLowMemory(device, lock, self);
        return;
    }
    HWND window = ApplicationWindowOf(device, *task.closeClass);
    if (window == nullptr) {
        device.Emit(events::kCloseOutcome,
                    {{"class", *task.closeClass}, {"outcome", std::string("no-window")}});
        return;
    }
    CloseApplication(device, lock, self, window);
}

DWORD RunTaskManager() {
    Device& device = Device::Get();
    DeviceThread* self = CurrentThread();
    TaskQueue& queue = Queue();
    std::unique_lock lock(device.mutex);
    for (;;) {
        while (queue.waiting.empty()) {
            // Waiting for work is waiting for a message: the device is idle meanwhile.
            queue.busy = false;
            self->Enter(ThreadState::WaitingForMessage);
            device.cpu.Block(lock, *self, [&] { return !queue.waiting.empty(); });
        }
        queue.busy = true;
        self->state = ThreadState::Running;
        // Taking a task is the thread's platform call: it costs time, and may end its turn.
        device.cpu.Charge(lock, *self, "task-manager");
        const Task task = queue.waiting.front();
        queue.waiting.pop_front();
        Do(device, lock, *self, task);
    }
}

void Ask(Device& device, Task task) {
    TaskQueue& queue = Queue();
    queue.waiting.push_back(std::move(task));
    if (!queue.started) {
        queue.started = true;
        device.StartThread(device.Startup().ShellPid(), [] { return RunTaskManager(); });
    }
    device.cpu.Changed();
}

}  // namespace

void RequestClose(Device& device, std::string windowClass) {
    Ask(device, Task{std::move(windowClass)});
}

void RequestLowMemory(Device& device) {
    Ask(device, Task{std::nullopt});
}

bool TaskManagerDone(const Device& device) {
    (void)device;
    const TaskQueue& queue = Queue();
    return queue.waiting.empty() && !queue.busy;
}

}  // namespace sim
