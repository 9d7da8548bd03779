#include "sim/apps/browser/browser_status.h"

#include <mutex>

namespace sim::browser {

namespace {

struct SharedStatus {
    std::mutex mutex;
    std::optional<BrowserStatus> status;
};

// Never destroyed, like the device itself: the browser's thread may still publish while the
// host process runs its exit handlers.
SharedStatus& Shared() {
    static auto* shared = new SharedStatus();
    return *shared;
}

}  // namespace

void PublishStatus(const BrowserStatus& now) {
    SharedStatus& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.status = now;
}

void ClearStatus() {
    SharedStatus& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.status.reset();
}

std::optional<BrowserStatus> CurrentStatus() {
    SharedStatus& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.status;
}

}  // namespace sim::browser
