// The platform calls each device process made, for tests that check what the program did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct TraceEntry {
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    std::uint32_t t = 0;
    std::string function;
    std::string detail;  // arguments worth checking, in the platform's order
};

// Counts every call; keeps the entries up to a bound so that busy polling loops cannot
// exhaust the host's memory. Not synchronised: the device calls it under its lock.
class CallTrace {
  public:
    static constexpr std::size_t kMaxEntries = 200000;

    void Record(TraceEntry entry);
    const std::vector<TraceEntry>& Entries() const { return entries_; }
    void SetDetail(std::size_t index, std::string detail) {
        if (index < entries_.size()) entries_[index].detail = std::move(detail);
    }
    std::size_t Count(std::uint32_t pid, const std::string& function) const;
    std::size_t Dropped() const { return dropped_; }

  private:
    std::vector<TraceEntry> entries_;
    std::map<std::pair<std::uint32_t, std::string>, std::size_t> counts_;
    std::size_t dropped_ = 0;
};

}  // namespace sim
