// A run told part by part as it goes, for the story and for a script told step by step: the
// events of each part in sentences, and those sentences written for a terminal.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/stage_account.h"

namespace runner {

class StageNarrator {
  public:
    // The device keeps every event, which the accounts are made of.
    explicit StageNarrator(sim::Driver& device);

    // The account of what happened since the last one (or since the start), `steps` being
    // those that ran meanwhile.
    std::vector<std::string> Account(const std::vector<ScriptStep>& steps, bool everyWindow);

  private:
    sim::Driver& device_;
    RunMemory memory_;
    std::size_t seen_ = 0;
    std::optional<sim::browser::BrowserStatus> browser_;  // as the last account left it
};

// Each line indented by three, a line that would pass 80 columns wrapped at a space, the rest
// indented by five.
void WriteAccount(std::ostream& out, const std::vector<std::string>& lines);

}  // namespace runner
