#include "sim/device/fault_injector.h"

namespace sim {

std::optional<std::uint32_t> FaultInjector::Check(const char* function, std::uint32_t pid) {
    for (auto& fault : faults_) {
        if (fault.spec.function != function) continue;
        if (fault.spec.pid != 0 && fault.spec.pid != pid) continue;
        if (fault.seen++ < fault.spec.skip) continue;
        if (fault.spec.times >= 0 && fault.given >= fault.spec.times) continue;
        ++fault.given;
        return fault.spec.error;
    }
    return std::nullopt;
}

}  // namespace sim
