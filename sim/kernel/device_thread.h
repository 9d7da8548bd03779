// One thread of a device process: a host thread with the device's per-thread state.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform.h"

namespace sim {

enum class ThreadState {
    Running,
    WaitingForMessage,  // blocked in a message wait: idle unless something is queued
    Sleeping,
    WaitingForReply,  // blocked in a cross-thread SendMessageW
    Parked,           // its process has ended; it never runs program code again
    Exited,
};

struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct MessageQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;  // key messages: taken after the posted ones
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
};

struct DeviceThread {
    std::uint32_t tid = 0;
    std::uint32_t pid = 0;  // the process it belongs to
    // The process it is running in: its own, or a hook owner's while the input thread
    // calls that process's hook procedure.
    std::uint32_t currentPid = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD lastError = 0;
    ThreadState state = ThreadState::Running;
    MessageQueue queue;
    // The filter of the message wait the thread is in (WaitingForMessage).
    HWND waitWindow = nullptr;
    UINT waitMin = 0;
    UINT waitMax = 0;
    // The thread's own view of activation: its active window and its keyboard focus.
    HWND activeWindow = nullptr;
    HWND focusWindow = nullptr;
    bool isInputThread = false;
    DWORD exitCode = 0;
    std::uint32_t randState = 1;  // the runtime's generator, as if seeded with 1
};

}  // namespace sim
