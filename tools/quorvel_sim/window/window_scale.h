// How large the window shows the phone when the person does not say: at twice the device's
// size where all of the window fits the display's usable area, else at its own size.
#pragma once

namespace runner::window {

int ScaleThatFits(int screenWidth, int screenHeight, int usableWidth, int usableHeight);

}  // namespace runner::window
