#include "tools/quorvel_sim/run_state_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tools/quorvel_sim/run_signals.h"

namespace runner {

namespace {

// Held while the directory is made and named, so that a signal meanwhile waits for the name.
std::mutex temporaryMutex;
// Never destroyed, for the exit handler and the signal taker.
const std::filesystem::path* temporaryDir = nullptr;

void RemoveTemporaryDir() {
    std::lock_guard lock(temporaryMutex);
    if (temporaryDir == nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(*temporaryDir, ignored);
}

}  // namespace

std::optional<std::filesystem::path> PrepareStateDir(const std::string& given, std::string* error) {
    TakeRunSignals(RemoveTemporaryDir);
    if (!given.empty()) return std::filesystem::path(given);
    std::lock_guard lock(temporaryMutex);
    std::error_code noTemp;
    std::filesystem::path base = std::filesystem::temp_directory_path(noTemp);
    if (noTemp) base = "/tmp";
    std::string pattern = (base / "quorvel-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot make a temporary state directory in " + base.string() + ": " +
                 std::strerror(errno);
        return std::nullopt;
    }
    temporaryDir = new std::filesystem::path(pattern);
    std::atexit(RemoveTemporaryDir);
    return *temporaryDir;
}

}  // namespace runner
