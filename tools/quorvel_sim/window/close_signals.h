// SIGINT and SIGTERM close the window as its close button does, while the window is open:
// the device shuts down in order. Before the window opens (while a script runs) they end
// the runner as they always have.
#pragma once

#include <csignal>

namespace runner::window {

class CloseSignals {
  public:
    CloseSignals();  // catches the two signals until destroyed
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    bool Requested() const;

  private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace runner::window
