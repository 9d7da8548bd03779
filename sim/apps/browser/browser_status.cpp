#include "sim/apps/browser/browser_status.h"

#include <mutex>

namespace sim::browser {

namespace {

std::mutex statusMutex;
std::optional<BrowserStatus> status;

}  // namespace

void PublishStatus(const BrowserStatus& now) {
    std::lock_guard lock(statusMutex);
    status = now;
}

void ClearStatus() {
    std::lock_guard lock(statusMutex);
    status.reset();
}

std::optional<BrowserStatus> CurrentStatus() {
    std::lock_guard lock(statusMutex);
    return status;
}

}  // namespace sim::browser
