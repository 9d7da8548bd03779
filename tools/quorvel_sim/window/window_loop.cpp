#include "tools/quorvel_sim/window/window_loop.h"

#include <SDL.h>

#include <chrono>
#include <optional>

#include "tools/quorvel_sim/window/close_signals.h"
#include "tools/quorvel_sim/window/key_map.h"

namespace runner::window {

WindowLoop::WindowLoop(sim::Driver& device, std::uint32_t program, int scale,
                       SessionRecording* recording)
    : session_(device, program, scale, recording) {}

bool WindowLoop::Run(std::string* error) {
    const CloseSignals signals;
    const FaceLayout& face = session_.Face();
    if (!presenter_.Open(session_.Title(), face.width, face.height, error)) return false;
    session_.Start();
    while (!quit_ && !signals.Requested() && session_.Going()) {
        session_.RunToWallClock();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) Handle(event);
        const PhoneSession::Clock::time_point wake = session_.AfterEvents();
        if (std::optional<std::string> title = session_.TakeTitle()) presenter_.SetTitle(*title);
        if (const sim::Surface* frame = session_.TakeFrame()) presenter_.Present(*frame);
        // An event ends the wait at once; the device catches up before it takes the key.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(wake - PhoneSession::Clock::now());
        if (wait.count() > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count()));
    }
    session_.End();
    return true;
}

void WindowLoop::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                session_.MouseDown(event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) session_.MouseUp();
            break;
        case SDL_KEYDOWN:
            // The window repeats keys itself, the same way for mouse and keyboard.
            if (event.key.repeat == 0) OnKeyDown(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            session_.KeyUp(event.key.keysym.sym);
            break;
        case SDL_WINDOWEVENT:
            // Key releases go elsewhere once the keyboard has gone.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session_.KeyboardLost();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) session_.Redraw();
            break;
        default:
            break;
    }
}

void WindowLoop::OnKeyDown(SDL_Keycode key) {
    if (key == SDLK_F12) {
        session_.SaveScreenshot();
    } else if (key == SDLK_DELETE) {
        session_.EndFrontApplication();
    } else if (key == SDLK_F9) {
        session_.LowMemory();
    } else if (std::optional<std::uint8_t> vk = PhoneKeyOf(key)) {
        session_.KeyDown(key, *vk);
    }
}

}  // namespace runner::window
