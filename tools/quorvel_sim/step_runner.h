// Carrying out a script's steps on the device, for the runner and for the story alike.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/script.h"

namespace runner {

inline constexpr int kBadUsage = 2;
inline constexpr int kNotIdle = 3;

struct StepFailure {
    std::string message;  // without the line, which the caller adds
    int exitCode = kBadUsage;
};

class StepRunner {
  public:
    // `timeoutSeconds` bounds every wait; `stopWaiting`, asked now and then during a `wait`,
    // ends it early when it answers true.
    StepRunner(sim::Driver& device, int timeoutSeconds, std::function<bool()> stopWaiting);

    // Runs one step; nullopt when it went as it should.
    std::optional<StepFailure> Run(const ScriptStep& step);

    // The failure of a wait for the device to be idle.
    StepFailure NotIdle() const;
    // Starts a copy of the program and returns once it waits for input.
    std::optional<StepFailure> StartProgram(std::uint32_t* pid);

  private:
    std::optional<StepFailure> Wait(std::uint32_t milliseconds);
    std::optional<StepFailure> AwaitPopup();
    std::optional<StepFailure> ChangeRegistry(const ScriptStep& step);
    std::optional<StepFailure> Post(const PostStep& post);

    sim::Driver& device_;
    int timeoutSeconds_;
    std::function<bool()> stopWaiting_;
};

}  // namespace runner
