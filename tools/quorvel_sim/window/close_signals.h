// SIGINT and SIGTERM close the window as its close button does, while the window is open:
// the device shuts down in order. Before the window opens (while a script runs) they end
// the runner as they always have. The runner's signal taker (run_signals.h) receives them.
#pragma once

namespace runner::window {

class CloseSignals {
  public:
    CloseSignals();  // takes the two signals until destroyed
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    bool Requested() const;
};

}  // namespace runner::window
