#include "tools/quorvel_sim/window/frame_presenter.h"

#include <SDL.h>

namespace runner::window {

FramePresenter::~FramePresenter() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool FramePresenter::Open(const std::string& title, int width, int height, std::string* error) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, 0);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // No accelerated renderer (a plain X server, say): SDL's own always works.
    if (window_ != nullptr && renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // Surface pixels are 0x00RRGGBB words, which is SDL's RGB888.
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
    }
    if (texture_ == nullptr) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    return true;
}

void FramePresenter::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void FramePresenter::Present(const sim::Surface& frame) {
    SDL_UpdateTexture(texture_, nullptr, frame.Pixels().data(),
                      frame.Width() * static_cast<int>(sizeof(sim::Rgb)));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace runner::window
