#include "tools/quorvel_sim/run_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace runner {

namespace {

std::atomic<std::atomic<bool>*> closeFlag = nullptr;

sigset_t RunSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, signal);
    return signals;
}

void TakeSignals(sigset_t signals, void (*cleanup)()) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (signal == SIGINT || signal == SIGTERM) {
            if (std::atomic<bool>* flag = closeFlag.load()) {
                flag->store(true);
                continue;
            }
        }
        if (cleanup != nullptr) cleanup();
        // Ends as the signal would have ended it, so that callers see how it ended.
        ::signal(signal, SIG_DFL);
        sigset_t just;
        sigemptyset(&just);
        sigaddset(&just, signal);
        pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
        raise(signal);
        std::_Exit(128 + signal);
    }
}

}  // namespace

void TakeRunSignals(void (*cleanup)()) {
    const sigset_t signals = RunSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(TakeSignals, signals, cleanup).detach();
}

void DivertCloseSignals(std::atomic<bool>* flag) {
    closeFlag.store(flag);
}

void EndAsReaderGone() {
    // Even when the run was started with SIGPIPE ignored; sent to the process, so that the
    // signals' taker has it.
    ::signal(SIGPIPE, SIG_DFL);
    ::kill(::getpid(), SIGPIPE);
    for (;;) ::pause();
}

}  // namespace runner
