// The signals that end a run: SIGINT, SIGTERM, SIGHUP and SIGPIPE, taken by a thread of their
// own, so that what a run leaves behind can go first.
#pragma once

#include <atomic>

namespace runner {

// Call before any other thread starts: the signals are blocked in every thread started later,
// and only the taker receives them. From then on a write to a closed pipe fails with EPIPE
// rather than end the process, and each of the four signals runs `cleanup` (when given) and
// then ends the process by the same signal, except as DivertCloseSignals says.
void TakeRunSignals(void (*cleanup)());

// From now on, until called with null, SIGINT and SIGTERM set *flag rather than end the run:
// what shows the phone in a window closes then, as by its close button, and the run ends in
// order. `flag` must live as long as the process.
void DivertCloseSignals(std::atomic<bool>* flag);

// Ends the run as SIGPIPE ends a filter whose reader has gone (cat, grep): quietly, by that
// signal, after the cleanup TakeRunSignals was given. Never returns.
[[noreturn]] void EndAsReaderGone();

}  // namespace runner
