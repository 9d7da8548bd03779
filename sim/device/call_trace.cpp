#include "sim/device/call_trace.h"

namespace sim {

void CallTrace::Record(TraceEntry entry) {
    ++counts_[{entry.pid, entry.function}];
    if (entries_.size() >= kMaxEntries) {
        ++dropped_;
        return;
    }
    entries_.push_back(std::move(entry));
}

std::size_t CallTrace::Count(std::uint32_t pid, const std::string& function) const {
    auto it = counts_.find({pid, function});
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace sim
