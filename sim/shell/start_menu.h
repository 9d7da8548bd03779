// The Start menu: the shell's list of programs, a window of its own in front of the Home
// screen. Up and down move the selection, the action key or Select (the left soft key) starts
// the selected program, a digit the program of that number; Back (the key or the right soft
// key) closes the list, and HOME does as well, going to the Home screen.
#pragma once

#include <cstddef>

#include "platform.h"

namespace sim {

inline constexpr const WCHAR* kStartMenuClass = u"StartMenu";

class StartMenu {
  public:
    // Shows the list in front with its first program selected; the window is made the first
    // time. On the shell's thread, lock not held, as all of these.
    void Open();
    // Hides the list, when it shows.
    void Close();

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    bool Make();
    void OnKeyDown(WPARAM vk);
    void OnKeyUp(WPARAM vk);
    void OnPaint();
    void Choose(std::size_t index);
    void Hide();

    HWND window_ = nullptr;
    std::size_t selected_ = 0;
};

// The shell's one Start menu.
StartMenu& TheStartMenu();

}  // namespace sim
