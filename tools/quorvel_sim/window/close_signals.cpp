#include "tools/quorvel_sim/window/close_signals.h"

#include <atomic>

#include "tools/quorvel_sim/run_signals.h"

namespace runner::window {

namespace {

// Lives as long as the process: the runner's signal taker may still be setting it.
std::atomic<bool> closeRequested = false;

}  // namespace

CloseSignals::CloseSignals() {
    closeRequested = false;
    DivertCloseSignals(&closeRequested);
}

CloseSignals::~CloseSignals() {
    DivertCloseSignals(nullptr);
}

bool CloseSignals::Requested() const {
    return closeRequested;
}

}  // namespace runner::window
