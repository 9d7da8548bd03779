#include "tools/quorvel_sim/run_state_dir.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace runner {

namespace {

// Set once, before any thread that reads it starts; never destroyed, for the exit handler.
const std::filesystem::path* temporaryDir = nullptr;

void RemoveTemporaryDir() {
    if (temporaryDir == nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(*temporaryDir, ignored);
}

sigset_t RunSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, signal);
    return signals;
}

void TakeSignals(sigset_t signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    RemoveTemporaryDir();
    // Ends as the signal would have ended it, so that callers see how it ended.
    ::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace

std::optional<std::filesystem::path> PrepareStateDir(const std::string& given, std::string* error) {
    // Blocked first, so that no signal comes between making the directory and taking the
    // signals; and in every thread started later, so that only the taker's sigwait gets them.
    const sigset_t signals = RunSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::filesystem::path dir = given;
    if (given.empty()) {
        std::error_code noTemp;
        std::filesystem::path base = std::filesystem::temp_directory_path(noTemp);
        if (noTemp) base = "/tmp";
        std::string pattern = (base / "quorvel-sim-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = "cannot make a temporary state directory in " + base.string() + ": " +
                     std::strerror(errno);
            return std::nullopt;
        }
        dir = pattern;
        temporaryDir = new std::filesystem::path(dir);
        std::atexit(RemoveTemporaryDir);
    }
    std::thread(TakeSignals, signals).detach();
    return dir;
}

}  // namespace runner
