// The one device of a benchmark program: booted at first use in a fresh state directory,
// with the program's image (its first copy only: one copy runs in a benchmark).
//
// The device runs only while the driver waits on it (a WaitUntil, WaitIdle, WaitForExit or
// Run), one device thread at a time, and a wait's timeout is device time, which every
// platform call advances by DeviceCpu::kCallCostUs. A benchmark loop on a device thread
// makes as many calls as the host can make in the benchmark's time, a million or more: its
// wait gets kDeviceBodyPatience, an hour of device time (36 million calls), which a thread
// that blocks for good passes at once (device time jumps to the next deadline when nothing
// is ready).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "sim/driver/driver.h"
#include "sim/image/program_resources.h"

inline constexpr std::chrono::milliseconds kDeviceBodyPatience = std::chrono::hours(1);

inline sim::DriverOptions BenchDeviceOptions() {
    return sim::DriverOptions{"qvga",
                              {},
                              sim::ProgramImage{"\\Program Files\\Quorvel\\quorvel.exe", &WinMain,
                                                sim::ProgramResources()}};
}

inline sim::Driver& BenchDevice() {
    static sim::Driver device(BenchDeviceOptions());
    return device;
}

// Runs `body`, a benchmark's loop, on a device thread of a new process of the program's image
// and waits for it to end. One that does not end still holds the benchmark's state, so the
// benchmark program cannot go on: it says why and exits.
template <typename Body>
void RunOnDevice(const char* what, Body body) {
    sim::Driver& device = BenchDevice();
    const std::uint32_t pid = device.StartInProgram(std::move(body));
    if (pid != 0 && device.WaitForExit(pid, kDeviceBodyPatience)) return;
    const std::string waits = device.Waits();
    std::fprintf(stderr, "%s: the device body did not end (device time %u ms%s%s)\n", what,
                 device.Now(), waits.empty() ? "" : "; ", waits.c_str());
    std::_Exit(1);
}
