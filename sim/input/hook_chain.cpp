#include "sim/input/hook_chain.h"

namespace sim {

namespace {

// Desktop Windows removes a low-level hook that takes longer than this.
constexpr std::uint32_t kSlowHookMs = 1000;

}  // namespace

HookTraversal*& ActiveTraversal() {
    static HookTraversal* traversal = nullptr;
    return traversal;
}

LRESULT CallHooksFrom(std::unique_lock<std::mutex>& lock, HookTraversal& traversal,
                      std::size_t start, int code, WPARAM wParam, LPARAM lParam) {
    Device& device = Device::Get();
    for (std::size_t i = start; i < traversal.chain.size(); ++i) {
        const std::shared_ptr<HookObject>& hook = traversal.chain[i];
        if (!hook->installed) continue;
        DeviceProcess* owner = device.Process(hook->pid);
        if (owner == nullptr || owner->ended) continue;
        DeviceThread* self = CurrentThread();
        std::uint32_t savedPid = self->currentPid;
        std::size_t savedPosition = traversal.position;
        self->currentPid = hook->pid;  // the procedure runs in its owner's process
        traversal.position = i;
        HOOKPROC proc = hook->proc;
        std::uint32_t started = device.Now();
        lock.unlock();
        LRESULT result = proc(code, wParam, lParam);
        lock.lock();
        std::uint32_t took = device.Now() - started;
        if (took > kSlowHookMs) {
            device.Emit("slow-hook",
                        {{"pid", std::int64_t{hook->pid}}, {"ms", std::int64_t{took}}});
        }
        traversal.position = savedPosition;
        self->currentPid = savedPid;
        return result;
    }
    return 0;
}

}  // namespace sim
