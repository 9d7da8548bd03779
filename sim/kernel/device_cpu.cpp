#include "sim/kernel/device_cpu.h"

#include <cstdlib>
#include <string>

#include "sim/kernel/deterministic_cpu.h"
#include "sim/kernel/free_cpu.h"

namespace sim {

Pace PaceFromEnvironment() {
    const char* pace = std::getenv("QUORVEL_DEVICE_PACE");
    if (pace == nullptr) return Pace::Fast;
    const std::string name = pace;
    if (name == "free") return Pace::Free;
    if (name == "real") return Pace::RealTime;
    return Pace::Fast;
}

void DeviceCpu::Configure(Pace pace, std::optional<std::uint64_t> seed,
                          std::chrono::milliseconds watchdog) {
    if (pace == Pace::Free) {
        // No schedule to vary and no one processor to watch: the host runs every thread.
        mode_ = std::make_unique<FreeCpu>();
    } else {
        mode_ = std::make_unique<DeterministicCpu>(pace, seed, watchdog);
    }
}

}  // namespace sim
