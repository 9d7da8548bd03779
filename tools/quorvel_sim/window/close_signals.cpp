#include "tools/quorvel_sim/window/close_signals.h"

namespace runner::window {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

void OnCloseSignal(int) {
    closeRequested = 1;
}

}  // namespace

CloseSignals::CloseSignals() {
    closeRequested = 0;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

CloseSignals::~CloseSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool CloseSignals::Requested() const {
    return closeRequested != 0;
}

}  // namespace runner::window
