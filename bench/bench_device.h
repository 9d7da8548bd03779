// The one device of a benchmark program: booted at first use in a fresh state directory,
// with the program's image (its first copy only: one copy runs in a benchmark).
#pragma once

#include "sim/driver/driver.h"
#include "sim/image/program_resources.h"

inline sim::Driver& BenchDevice() {
    static sim::Driver device(
        sim::DriverOptions{"qvga",
                           {},
                           sim::ProgramImage{"\\Program Files\\Quorvel\\quorvel.exe", &WinMain,
                                             sim::ProgramResources()}});
    return device;
}
