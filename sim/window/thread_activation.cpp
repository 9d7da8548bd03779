#include "sim/window/thread_activation.h"

namespace sim {

const ThreadActivation::ThreadWindows& ThreadActivation::Of(std::uint32_t tid) const {
    static const ThreadWindows none;
    const auto found = threads_.find(tid);
    return found == threads_.end() ? none : found->second;
}

void ThreadActivation::Forget(HWND window) {
    for (auto& [tid, windows] : threads_) {
        if (windows.active == window) windows.active = nullptr;
        if (windows.focus == window) windows.focus = nullptr;
    }
}

}  // namespace sim
