// How the owner of state that device threads wait on tells the processor of a change: it
// holds one of these and tells it at each change a waiter may test (DeviceCpu::Changed), so
// that no caller has to remember. One made without a processor (a queue or a table on its
// own, in its tests) tells nobody.
#pragma once

#include "sim/kernel/device_cpu.h"

namespace sim {

class Waiters {
  public:
    Waiters() = default;
    explicit Waiters(DeviceCpu& cpu) : cpu_(&cpu) {}

    void Tell() const {
        if (cpu_ != nullptr) cpu_->Changed();
    }

  private:
    DeviceCpu* cpu_ = nullptr;
};

}  // namespace sim
