// The SDL window and what it shows: a window-sized picture, copied one to one.
#pragma once

#include <string>

#include "sim/gdi/surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace runner::window {

class FramePresenter {
  public:
    FramePresenter() = default;
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // A window of that size, not resizable (each device pixel shows as a whole square).
    bool Open(const std::string& title, int width, int height, std::string* error);
    void SetTitle(const std::string& title);
    // Shows the picture, which has the window's size.
    void Present(const sim::Surface& frame);

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace runner::window
