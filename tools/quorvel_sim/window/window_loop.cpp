#include "tools/quorvel_sim/window/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/window/close_signals.h"
#include "tools/quorvel_sim/window/face_painter.h"
#include "tools/quorvel_sim/window/front_application.h"
#include "tools/quorvel_sim/window/key_hit.h"
#include "tools/quorvel_sim/window/key_map.h"
#include "tools/quorvel_sim/window/shot_names.h"

namespace runner::window {

namespace {

// The profile's name, and its size unless the name already says it.
std::u16string CaptionOf(const sim::DeviceProfile& profile) {
    const std::string size = std::to_string(profile.width) + "x" + std::to_string(profile.height);
    const std::string text = profile.name == size ? size : profile.name + "  " + size;
    return std::u16string(text.begin(), text.end());
}

}  // namespace

WindowLoop::WindowLoop(sim::Driver& device, std::uint32_t program, int scale,
                       SessionRecording* recording)
    : device_(device),
      recording_(recording),
      face_(LayoutFace(device.Profile().width, device.Profile().height, scale)),
      watch_(device, program) {}

bool WindowLoop::Run(std::string* error) {
    state_ = watch_.Read();
    const CloseSignals signals;
    if (!presenter_.Open(WindowTitle(*state_), face_.width, face_.height, error)) return false;
    // The loop keeps the device to the wall clock itself; a run of its own pace would start
    // where the wall clock is, which no script's wait can make again.
    device_.SetPace(sim::Pace::Fast);
    wallStart_ = Clock::now();
    deviceStart_ = device_.Now();
    Clock::time_point nextFrame = wallStart_;
    while (!quit_ && !signals.Requested() && !(recording_ != nullptr && recording_->Failed())) {
        RunToWallClock();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) Handle(event);
        const Clock::time_point now = Clock::now();
        if (std::optional<std::uint8_t> vk = held_.TakeRepeat(now)) Press(*vk, true);
        if (now >= nextFrame) {
            Refresh();
            nextFrame = now + kFrameInterval;
        }
        Draw();
        Clock::time_point wake = nextFrame;
        if (std::optional<Clock::time_point> repeat = held_.NextRepeat()) {
            wake = std::min(wake, *repeat);
        }
        // An event ends the wait at once; the device catches up before it takes the key.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        if (wait.count() > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count()));
    }
    for (std::uint8_t vk : held_.LetGoAll()) Release(vk);
    if (recording_ != nullptr) recording_->End();
    return true;
}

void WindowLoop::RunToWallClock() {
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

void WindowLoop::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) OnMouseDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) OnMouseUp();
            break;
        case SDL_KEYDOWN:
            // The window repeats keys itself, the same way for mouse and keyboard.
            if (event.key.repeat == 0) OnKeyDown(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            OnKeyUp(event.key.keysym.sym);
            break;
        case SDL_WINDOWEVENT:
            // Key releases go elsewhere once the keyboard has gone.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LetGoKeyboard();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) dirty_ = true;
            break;
        default:
            break;
    }
}

void WindowLoop::OnMouseDown(int x, int y) {
    if (mouseKey_) return;
    const FaceKey* key = KeyAtPixel(face_, x, y);
    if (key == nullptr) return;
    mouseKey_ = key->vk;
    Hold(key->vk);
}

void WindowLoop::OnMouseUp() {
    if (!mouseKey_) return;
    LetGo(*mouseKey_);
    mouseKey_.reset();
}

void WindowLoop::OnKeyDown(SDL_Keycode key) {
    if (key == SDLK_F12) {
        SaveScreenshot();
        return;
    }
    if (key == SDLK_DELETE) {
        EndFrontApplication();
        return;
    }
    if (key == SDLK_F9) {
        LowMemory();
        return;
    }
    std::optional<std::uint8_t> vk = PhoneKeyOf(key);
    if (!vk || keyboardKeys_.contains(key)) return;
    keyboardKeys_[key] = *vk;
    Hold(*vk);
}

void WindowLoop::OnKeyUp(SDL_Keycode key) {
    auto it = keyboardKeys_.find(key);
    if (it == keyboardKeys_.end()) return;
    const std::uint8_t vk = it->second;
    keyboardKeys_.erase(it);
    LetGo(vk);
}

void WindowLoop::LetGoKeyboard() {
    for (const auto& [key, vk] : keyboardKeys_) LetGo(vk);
    keyboardKeys_.clear();
}

void WindowLoop::Hold(std::uint8_t vk) {
    const FaceKey* key = KeyOf(face_, vk);
    if (held_.Hold(vk, key != nullptr && key->repeats, Clock::now())) Press(vk, false);
}

void WindowLoop::LetGo(std::uint8_t vk) {
    if (held_.LetGo(vk)) Release(vk);
}

void WindowLoop::Press(std::uint8_t vk, bool repeat) {
    device_.Press(vk);
    if (recording_ != nullptr) recording_->Pressed(vk, repeat);
}

void WindowLoop::Release(std::uint8_t vk) {
    device_.Release(vk);
    if (recording_ != nullptr) recording_->Released(vk);
}

void WindowLoop::SaveScreenshot() {
    const std::filesystem::path path = NextShotPath({});
    std::string why;
    if (device_.SaveScreenshot(path, &why)) {
        // A transcript event: a run of the recording takes it too.
        if (recording_ != nullptr) recording_->Shot(path.string());
        std::cerr << "quorvel-sim: screenshot " << path.string() << "\n";
    } else {
        std::cerr << "quorvel-sim: no screenshot: "
                  << (why.empty() ? "cannot write " + path.string() : why) << "\n";
    }
}

void WindowLoop::EndFrontApplication() {
    std::optional<std::string> windowClass = FrontApplicationClass(device_);
    if (!windowClass) {
        std::cerr << "quorvel-sim: End: the Home screen is in front, no program to end\n";
        return;
    }
    device_.CloseApplication(*windowClass);
    if (recording_ != nullptr) recording_->Closed(*windowClass);
    std::cerr << "quorvel-sim: End for " << *windowClass << "\n";
}

void WindowLoop::LowMemory() {
    device_.LowMemory();
    if (recording_ != nullptr) recording_->LowMemory();
    std::cerr << "quorvel-sim: low memory\n";
}

void WindowLoop::Refresh() {
    sim::Surface screen = device_.Screenshot();
    if (screen != screen_) {
        screen_ = std::move(screen);
        dirty_ = true;
    }
    ProgramState state = watch_.Read();
    if (state != state_) {
        presenter_.SetTitle(WindowTitle(state));
        state_ = std::move(state);
    }
}

void WindowLoop::Draw() {
    std::vector<std::uint8_t> held = held_.Held();
    if (held != paintedHeld_) {
        faceImage_ = PaintFace(face_, held, CaptionOf(device_.Profile()));
        paintedHeld_ = std::move(held);
        dirty_ = true;
    }
    if (!dirty_) return;
    frame_ = faceImage_;
    PutScreen(frame_, face_, screen_);
    presenter_.Present(frame_);
    dirty_ = false;
}

}  // namespace runner::window
