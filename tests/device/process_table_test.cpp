// The process table: ids never used twice, lookups that make no records, a process that ends
// once, and which threads an ending process parks.
#include "sim/kernel/process_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sim {
namespace {

TEST(ProcessTableTest, IdsAreNeverUsedTwiceAndAnUnknownIdMakesNoRecord) {
    ProcessTable table;
    const std::uint32_t first = table.AddProcess().pid;
    const std::uint32_t second = table.AddProcess().pid;
    const std::uint32_t tid = table.AddThread(first)->tid;
    EXPECT_NE(first, second);
    EXPECT_EQ(table.Process(first)->pid, first);
    EXPECT_EQ(table.Thread(tid)->pid, first);

    EXPECT_EQ(table.Process(99), nullptr);
    EXPECT_EQ(table.Thread(99), nullptr);
    EXPECT_FALSE(table.IsSystem(99));
    EXPECT_EQ(table.AllProcesses().size(), 2u);
    EXPECT_EQ(table.AllThreads().size(), 1u);
    // An ended process keeps its record, and its id stays taken.
    table.MarkEnded(first, 0);
    EXPECT_NE(table.AddProcess().pid, first);
    EXPECT_NE(table.AddThread(second)->tid, tid);
}

TEST(ProcessTableTest, AProcessEndsOnceAndKeepsItsFirstExitCode) {
    ProcessTable table;
    const std::uint32_t pid = table.AddProcess().pid;
    ASSERT_NE(table.MarkEnded(pid, 3), nullptr);
    EXPECT_EQ(table.MarkEnded(pid, 7), nullptr);
    EXPECT_EQ(table.MarkEnded(99, 7), nullptr);
    EXPECT_TRUE(table.Process(pid)->ended);
    EXPECT_EQ(table.Process(pid)->exitCode, 3);
}

TEST(ProcessTableTest, ParkingLeavesTheCallerExitedThreadsAndOtherProcessesAlone) {
    ProcessTable table;
    const std::uint32_t ending = table.AddProcess().pid;
    const std::uint32_t other = table.AddProcess().pid;
    auto caller = table.AddThread(ending);
    auto waiting = table.AddThread(ending);
    auto exited = table.AddThread(ending);
    auto elsewhere = table.AddThread(other);
    waiting->state = ThreadState::WaitingForMessage;
    exited->state = ThreadState::Exited;

    table.ParkThreadsOf(ending, caller.get());
    EXPECT_EQ(caller->state, ThreadState::Running);
    EXPECT_EQ(waiting->state, ThreadState::Parked);
    EXPECT_EQ(exited->state, ThreadState::Exited);
    EXPECT_EQ(elsewhere->state, ThreadState::Running);

    // Ended from outside any of its threads: the caller's thread is parked too.
    table.ParkThreadsOf(ending, nullptr);
    EXPECT_EQ(caller->state, ThreadState::Parked);
}

}  // namespace
}  // namespace sim
