// The platform calls each device process made, for tests that check what the program did.
#pragma once

#include <array>
#include <chrono>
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
    std::chrono::steady_clock::time_point at{};  // on the host's clock, for timings
    // This process's earlier calls of the function: with the pid and the name, what a fault
    // needs to hit this very call in a run alike up to it.
    std::size_t nth = 0;
    bool failed = false;  // an injected fault made it fail
    // Return addresses, innermost first, from within the operation on out through its callers:
    // only while the trace keeps call stacks.
    std::vector<std::uintptr_t> stack;
};

// Counts every call; keeps the entries up to a bound so that busy polling loops cannot
// exhaust the host's memory. A thread that has made many calls keeps only those unlike its
// last few, so that one polling loop does not use up the bound for every other thread. Not
// synchronised: the device calls it under its lock.
class CallTrace {
  public:
    static constexpr std::size_t kMaxEntries = 200000;
    // Calls a thread makes before its repeats are only counted, and how many of its last
    // kept calls a repeat is compared with.
    static constexpr std::size_t kBusyCalls = 2000;
    static constexpr std::size_t kRecentCalls = 8;

    // Fills in the entry's nth.
    void Record(TraceEntry entry);
    // The call at `index` is complete, its detail included.
    void Finish(std::size_t index);
    const std::vector<TraceEntry>& Entries() const { return entries_; }
    void SetDetail(std::size_t index, std::string detail) {
        if (index < entries_.size()) entries_[index].detail = std::move(detail);
    }
    void MarkFailed(std::size_t index) {
        if (index < entries_.size()) entries_[index].failed = true;
    }
    std::size_t Count(std::uint32_t pid, const std::string& function) const;
    std::size_t Dropped() const { return dropped_; }
    // From now on every call is kept, busy loops' repeats too, with its call stack: for a
    // test that names each call by the program's code that made it. Costly; off by default.
    void KeepCallStacks(bool keep) { keepStacks_ = keep; }
    bool KeepsCallStacks() const { return keepStacks_; }

  private:
    struct Recent {
        std::size_t calls = 0;
        std::array<std::string, kRecentCalls> kept;  // function and detail
        std::size_t next = 0;
    };

    std::vector<TraceEntry> entries_;
    std::map<std::uint32_t, Recent> recent_;  // by thread
    std::map<std::pair<std::uint32_t, std::string>, std::size_t> counts_;
    std::size_t dropped_ = 0;
    bool keepStacks_ = false;
};

}  // namespace sim
