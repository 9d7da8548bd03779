#include "sim/device/fault_injector.h"

namespace sim {

std::optional<FaultOutcome> FaultInjector::Check(const char* function, std::uint32_t pid) {
    for (auto& active : faults_) {
        if (active.rule.function != function) continue;
        if (active.rule.pid != 0 && active.rule.pid != pid) continue;
        if (active.seen++ < active.rule.skip) continue;
        if (active.rule.times >= 0 && active.given >= active.rule.times) continue;
        ++active.given;
        return FaultOutcome{active.rule.error, active.rule.delayMs, active.rule.leavesError};
    }
    return std::nullopt;
}

}  // namespace sim
