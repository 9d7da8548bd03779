#include "tools/quorvel_sim/window/phone_session.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/window/face_painter.h"
#include "tools/quorvel_sim/window/front_application.h"
#include "tools/quorvel_sim/window/key_hit.h"
#include "tools/quorvel_sim/window/shot_names.h"
#include "tools/quorvel_sim/window/window_title.h"

namespace runner::window {

namespace {

// The profile's name, and its size unless the name already says it.
std::u16string CaptionOf(const sim::DeviceProfile& profile) {
    const std::string size = std::to_string(profile.width) + "x" + std::to_string(profile.height);
    const std::string text = profile.name == size ? size : profile.name + "  " + size;
    return std::u16string(text.begin(), text.end());
}

}  // namespace

PhoneSession::PhoneSession(sim::Driver& device, std::uint32_t program, int scale,
                           SessionRecording* recording)
    : device_(device),
      recording_(recording),
      face_(LayoutFace(device.Profile().width, device.Profile().height, scale)),
      watch_(device, program) {}

std::string PhoneSession::Title() {
    state_ = watch_.Read();
    return WindowTitle(*state_);
}

void PhoneSession::Start() {
    // The session keeps the device to the wall clock itself; a run of its own pace would start
    // where the wall clock is, which no script's wait can make again.
    device_.SetPace(sim::Pace::Fast);
    wallStart_ = Clock::now();
    deviceStart_ = device_.Now();
    nextFrame_ = wallStart_;
}

void PhoneSession::RunToWallClock() {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - wallStart_);
    // Now() drops the device's part of a millisecond: one less keeps it behind the wall clock.
    const std::int64_t due = std::int64_t{deviceStart_} + elapsed.count() - 1;
    const std::int64_t behind = due - std::int64_t{device_.Now()};
    if (behind <= 0) return;
    // A run longer than a script's longest wait (after the host slept, say) goes in parts.
    const auto ms = static_cast<std::uint32_t>(std::min<std::int64_t>(behind, kLongestWaitMs));
    // A wait for idle with no time runs nothing: an idle device answers at once, and a busy one
    // only has the threads that are due made ready, as the run after it does first.
    const bool idle =
        recording_ != nullptr && recording_->Joins() && device_.WaitIdle(sim::Milliseconds(0));
    device_.Run(sim::Milliseconds(ms));
    if (recording_ != nullptr) recording_->Ran(ms, idle);
}

PhoneSession::Clock::time_point PhoneSession::AfterEvents() {
    const Clock::time_point now = Clock::now();
    if (std::optional<std::uint8_t> vk = held_.TakeRepeat(now)) Press(*vk, true);
    if (now >= nextFrame_) {
        Refresh();
        nextFrame_ = now + kFrameInterval;
    }
    Draw();
    Clock::time_point wake = nextFrame_;
    if (std::optional<Clock::time_point> repeat = held_.NextRepeat()) {
        wake = std::min(wake, *repeat);
    }
    return wake;
}

std::optional<std::string> PhoneSession::TakeTitle() {
    return std::exchange(newTitle_, std::nullopt);
}

const sim::Surface* PhoneSession::TakeFrame() {
    if (!dirty_) return nullptr;
    dirty_ = false;
    return &frame_;
}

void PhoneSession::MouseDown(int x, int y) {
    if (mouseKey_) return;
    const FaceKey* key = KeyAtPixel(face_, x, y);
    if (key == nullptr) return;
    mouseKey_ = key->vk;
    Hold(key->vk);
}

void PhoneSession::MouseUp() {
    if (!mouseKey_) return;
    LetGo(*mouseKey_);
    mouseKey_.reset();
}

void PhoneSession::KeyDown(int source, std::uint8_t vk) {
    if (keyboardKeys_.contains(source)) return;
    keyboardKeys_[source] = vk;
    Hold(vk);
}

void PhoneSession::KeyUp(int source) {
    auto it = keyboardKeys_.find(source);
    if (it == keyboardKeys_.end()) return;
    const std::uint8_t vk = it->second;
    keyboardKeys_.erase(it);
    LetGo(vk);
}

void PhoneSession::KeyboardLost() {
    for (const auto& [source, vk] : keyboardKeys_) LetGo(vk);
    keyboardKeys_.clear();
}

void PhoneSession::Hold(std::uint8_t vk) {
    const FaceKey* key = KeyOf(face_, vk);
    if (held_.Hold(vk, key != nullptr && key->repeats, Clock::now())) Press(vk, false);
}

void PhoneSession::LetGo(std::uint8_t vk) {
    if (held_.LetGo(vk)) Release(vk);
}

void PhoneSession::Press(std::uint8_t vk, bool repeat) {
    device_.Press(vk);
    if (recording_ != nullptr) recording_->Pressed(vk, repeat);
}

void PhoneSession::Release(std::uint8_t vk) {
    device_.Release(vk);
    if (recording_ != nullptr) recording_->Released(vk);
}

void PhoneSession::SaveScreenshot() {
    const std::filesystem::path path = NextShotPath({});
    std::string why;
    if (device_.SaveScreenshot(path, &why)) {
        // A transcript event: a run of the recording takes it too.
        if (recording_ != nullptr) recording_->Shot(path.string());
        // The page takes the file by this line.
        std::cerr << "quorvel-sim: screenshot " << path.string() << "\n";
    } else {
        std::cerr << "quorvel-sim: no screenshot: "
                  << (why.empty() ? "cannot write " + path.string() : why) << "\n";
    }
}

void PhoneSession::EndFrontApplication() {
    std::optional<std::string> windowClass = FrontApplicationClass(device_);
    if (!windowClass) {
        std::cerr << "quorvel-sim: End: the Home screen is in front, no program to end\n";
        return;
    }
    device_.CloseApplication(*windowClass);
    if (recording_ != nullptr) recording_->Closed(*windowClass);
    std::cerr << "quorvel-sim: End for " << *windowClass << "\n";
}

void PhoneSession::LowMemory() {
    device_.LowMemory();
    if (recording_ != nullptr) recording_->LowMemory();
    std::cerr << "quorvel-sim: low memory\n";
}

void PhoneSession::Rescale(int scale) {
    face_ = LayoutFace(device_.Profile().width, device_.Profile().height, scale);
    paintedHeld_.reset();
}

void PhoneSession::End() {
    for (std::uint8_t vk : held_.LetGoAll()) Release(vk);
    if (recording_ != nullptr) recording_->End();
}

void PhoneSession::Refresh() {
    sim::Surface screen = device_.Screenshot();
    if (screen != screen_) {
        screen_ = std::move(screen);
        dirty_ = true;
    }
    ProgramState state = watch_.Read();
    if (state != state_) {
        newTitle_ = WindowTitle(state);
        state_ = std::move(state);
    }
}

void PhoneSession::Draw() {
    std::vector<std::uint8_t> held = held_.Held();
    if (held != paintedHeld_) {
        faceImage_ = PaintFace(face_, held, CaptionOf(device_.Profile()));
        paintedHeld_ = std::move(held);
        dirty_ = true;
    }
    if (!dirty_) return;
    frame_ = faceImage_;
    PutScreen(frame_, face_, screen_);
}

}  // namespace runner::window
