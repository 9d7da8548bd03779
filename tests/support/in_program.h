// Runs test code inside the device as the program: on the main thread of a new process of the
// program's image, where platform calls are the program's own. The program's functions it
// calls are those of the program as linked, so every such body shares that image's globals.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "sim/driver/driver.h"

namespace quorvel_test {

// Starts `body` in a new program process and waits for that process to end. Gives its pid.
inline std::uint32_t RunInProgram(sim::Driver& driver, std::function<void()> body) {
    const std::uint32_t pid = driver.StartInProgram([body = std::move(body)] {
        body();
        return 0;
    });
    if (!driver.WaitForExit(pid, std::chrono::seconds(30))) {
        ADD_FAILURE() << "the program process " << pid << " did not end";
    }
    return pid;
}

}  // namespace quorvel_test
