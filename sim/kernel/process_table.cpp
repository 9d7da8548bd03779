#include "sim/kernel/process_table.h"

namespace sim {

DeviceProcess& ProcessTable::AddProcess() {
    const std::uint32_t pid = nextPid_++;
    DeviceProcess& process = processes_[pid];
    process.pid = pid;
    return process;
}

std::shared_ptr<DeviceThread> ProcessTable::AddThread(std::uint32_t pid) {
    auto thread = std::make_shared<DeviceThread>();
    thread->waiters = waiters_;
    thread->queue = MessageQueue(waiters_);
    thread->tid = nextTid_++;
    thread->pid = pid;
    threads_[thread->tid] = thread;
    return thread;
}

DeviceProcess* ProcessTable::Process(std::uint32_t pid) {
    const auto found = processes_.find(pid);
    return found == processes_.end() ? nullptr : &found->second;
}

const DeviceProcess* ProcessTable::Process(std::uint32_t pid) const {
    const auto found = processes_.find(pid);
    return found == processes_.end() ? nullptr : &found->second;
}

DeviceThread* ProcessTable::Thread(std::uint32_t tid) {
    const auto found = threads_.find(tid);
    return found == threads_.end() ? nullptr : found->second.get();
}

const DeviceThread* ProcessTable::Thread(std::uint32_t tid) const {
    const auto found = threads_.find(tid);
    return found == threads_.end() ? nullptr : found->second.get();
}

bool ProcessTable::IsSystem(std::uint32_t pid) const {
    const DeviceProcess* process = Process(pid);
    return process != nullptr && process->system;
}

DeviceProcess* ProcessTable::MarkEnded(std::uint32_t pid, int exitCode) {
    DeviceProcess* process = Process(pid);
    if (process == nullptr || process->ended) return nullptr;
    process->ended = true;
    process->exitCode = exitCode;
    return process;
}

void ProcessTable::ParkThreadsOf(std::uint32_t pid, const DeviceThread* caller) {
    for (auto& [tid, thread] : threads_) {
        if (thread->pid != pid || thread->state == ThreadState::Exited) continue;
        if (caller != nullptr && caller->tid == tid) continue;
        thread->state = ThreadState::Parked;
    }
    // Once, when all are parked.
    waiters_.Tell();
}

}  // namespace sim
