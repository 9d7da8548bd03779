#include "sim/device/call_trace.h"

#include <algorithm>

namespace sim {

void CallTrace::Record(TraceEntry entry) {
    entry.nth = counts_[{entry.pid, entry.function}]++;
    if (entries_.size() >= kMaxEntries) {
        ++dropped_;
        return;
    }
    entries_.push_back(std::move(entry));
}

void CallTrace::Finish(std::size_t index) {
    if (index >= entries_.size()) return;
    const TraceEntry& entry = entries_[index];
    Recent& recent = recent_[entry.tid];
    std::string call = entry.function + '\0' + entry.detail;
    // Only the newest entry can go: a call that let others in meanwhile stays, and so does one
    // that a fault made fail.
    if (++recent.calls > kBusyCalls && !keepStacks_ && !entry.failed &&
        index + 1 == entries_.size() &&
        std::find(recent.kept.begin(), recent.kept.end(), call) != recent.kept.end()) {
        entries_.pop_back();
        return;
    }
    recent.kept[recent.next] = std::move(call);
    recent.next = (recent.next + 1) % kRecentCalls;
}

std::size_t CallTrace::Count(std::uint32_t pid, const std::string& function) const {
    auto it = counts_.find({pid, function});
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace sim
