#include "tools/quorvel_sim/window/session_recording.h"

#include "sim/text/keypad_names.h"
#include "tools/quorvel_sim/script.h"

namespace runner::window {

namespace {

std::string KeyName(std::uint8_t vk) {
    // The window gives the device only the keypad's keys.
    return std::string(sim::KeypadKeyName(vk).value_or("?"));
}

// A script's line for a step of this kind: the verb, and what follows it.
std::string RecordedLine(StepKind kind, const std::string& rest = {}) {
    const std::string verb(VerbOf(kind));
    return rest.empty() ? verb : verb + " " + rest;
}

}  // namespace

void SessionRecording::Ran(std::uint32_t ms, bool idleBefore) {
    if (ms == 0) return;
    if (pendingMs_ > 0 && (!idleBefore || pendingMs_ + ms > kLongestWaitMs)) Flush();
    pendingMs_ += ms;
}

void SessionRecording::Pressed(std::uint8_t vk, bool repeat) {
    Step(RecordedLine(StepKind::Press, KeyName(vk)) + (repeat ? "  # repeat" : ""));
}

void SessionRecording::Released(std::uint8_t vk) {
    Step(RecordedLine(StepKind::Release, KeyName(vk)));
}

void SessionRecording::Shot(const std::string& file) {
    Step(RecordedLine(StepKind::Shot, file));
}

void SessionRecording::Closed(const std::string& windowClass) {
    Step(RecordedLine(StepKind::Close, windowClass));
}

void SessionRecording::LowMemory() {
    Step(RecordedLine(StepKind::LowMemory));
}

void SessionRecording::End() {
    Flush();
}

void SessionRecording::Step(const std::string& line) {
    Flush();
    if (!failed_) failed_ = !sink_(line);
}

void SessionRecording::Flush() {
    if (pendingMs_ == 0) return;
    const std::string wait = RecordedLine(StepKind::Wait, std::to_string(pendingMs_));
    pendingMs_ = 0;
    if (!failed_) failed_ = !sink_(wait);
}

}  // namespace runner::window
