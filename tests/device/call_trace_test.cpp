// The trace of platform calls: every call counted, and a busy thread's repeats of its recent
// calls counted without being kept, so that a polling loop leaves room for everyone else.
#include "sim/device/call_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::CallTrace;
using sim::TraceEntry;

// Records and finishes one call, as the device's frame of a platform call does.
void Call(CallTrace& trace, std::uint32_t tid, const std::string& function,
          const std::string& detail = {}) {
    const std::size_t index = trace.Entries().size();
    TraceEntry entry;
    entry.pid = 1;
    entry.tid = tid;
    entry.function = function;
    trace.Record(entry);
    trace.SetDetail(index, detail);
    trace.Finish(index);
}

std::vector<std::string> KeptOf(const CallTrace& trace, std::uint32_t tid) {
    std::vector<std::string> kept;
    for (const TraceEntry& entry : trace.Entries()) {
        if (entry.tid == tid) kept.push_back(entry.function + "(" + entry.detail + ")");
    }
    return kept;
}

// A thread that has made its quiet share of calls polling PeekMessageW and SetWindowPos.
void Poll(CallTrace& trace, std::uint32_t tid) {
    for (std::size_t i = 0; i < CallTrace::kBusyCalls / 2; ++i) {
        Call(trace, tid, "PeekMessageW");
        Call(trace, tid, "SetWindowPos", "0x10, 27");
    }
}

TEST(CallTraceTest, RepeatsAreKeptUntilAThreadIsBusy) {
    CallTrace trace;
    Poll(trace, 7);
    EXPECT_EQ(trace.Entries().size(), CallTrace::kBusyCalls);
    EXPECT_EQ(trace.Count(1, "PeekMessageW"), CallTrace::kBusyCalls / 2);
}

TEST(CallTraceTest, ABusyThreadsRepeatsAreCountedNotKept) {
    CallTrace trace;
    Poll(trace, 7);
    Poll(trace, 7);
    Call(trace, 7, "SetWindowPos", "0x10, 20");  // other arguments: kept
    Call(trace, 7, "EndDialog", "0x10, 0");
    Call(trace, 8, "PeekMessageW");  // another thread: kept
    Call(trace, 8, "PeekMessageW");
    EXPECT_EQ(trace.Count(1, "PeekMessageW"), CallTrace::kBusyCalls + 2);
    const std::vector<std::string> kept = KeptOf(trace, 7);
    ASSERT_EQ(kept.size(), CallTrace::kBusyCalls + 2);
    EXPECT_EQ(kept[kept.size() - 2], "SetWindowPos(0x10, 20)");
    EXPECT_EQ(kept.back(), "EndDialog(0x10, 0)");
    EXPECT_EQ(KeptOf(trace, 8).size(), 2u);
}

TEST(CallTraceTest, ARepeatThatOthersCameAfterIsKept) {
    CallTrace trace;
    Poll(trace, 7);
    // The call lets another thread in before it is done, as a call that waits does.
    const std::size_t index = trace.Entries().size();
    TraceEntry entry;
    entry.pid = 1;
    entry.tid = 7;
    entry.function = "PeekMessageW";
    trace.Record(entry);
    Call(trace, 8, "GetTickCount");
    trace.Finish(index);
    EXPECT_EQ(KeptOf(trace, 7).size(), CallTrace::kBusyCalls + 1);
}

// What a fault needs to hit one call again in a run alike up to it, and what the sweep needs
// of a busy loop: its failed call, and with call stacks kept, every call.
TEST(CallTraceTest, EachCallKnowsItsPlaceAndAFailedRepeatOrEveryCallWithStacksIsKept) {
    CallTrace trace;
    Poll(trace, 7);
    Call(trace, 8, "PeekMessageW");
    const std::size_t failing = trace.Entries().size();
    TraceEntry entry;
    entry.pid = 1;
    entry.tid = 7;
    entry.function = "PeekMessageW";
    trace.Record(entry);
    trace.MarkFailed(failing);
    trace.Finish(failing);
    const std::vector<TraceEntry>& entries = trace.Entries();
    ASSERT_EQ(entries.size(), CallTrace::kBusyCalls + 2);
    EXPECT_EQ(entries[CallTrace::kBusyCalls].nth, CallTrace::kBusyCalls / 2);  // thread 8's
    EXPECT_EQ(entries.back().nth, CallTrace::kBusyCalls / 2 + 1);
    EXPECT_TRUE(entries.back().failed);
    EXPECT_FALSE(entries.front().failed);

    trace.KeepCallStacks(true);
    Call(trace, 7, "PeekMessageW");
    Call(trace, 7, "PeekMessageW");
    EXPECT_EQ(trace.Entries().size(), CallTrace::kBusyCalls + 4);
}

}  // namespace
