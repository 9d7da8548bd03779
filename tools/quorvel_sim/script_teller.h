// --tell: a script of the user's own told as the built-in story is, part by part, so that a
// user sees at once where its keys went. A part is the steps up to one that lets the phone
// run (idle, wait, popup, start): keys pressed before it reach the phone while it runs.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/stage_narrator.h"

namespace runner {

class ScriptTeller {
  public:
    // `scriptText` as it was read, for the lines each part quotes.
    ScriptTeller(sim::Driver& device, std::ostream& out, std::string scriptName,
                 std::string_view scriptText);

    // The program's start, after the steps that prepared the phone before it.
    void TellStart(const std::vector<ScriptStep>& preparing);
    // After each step of the script: tells its part when the step let the phone run.
    void Ran(const ScriptStep& step);
    // The step failed, which ends the run: its part is told up to it.
    void Failed(const ScriptStep& step);
    // The steps left, after the wait for idle that ends every script; `why` when that wait
    // failed.
    void TellEnd(const std::string& why = "");

  private:
    void TellPart(const std::string& ending);
    std::string LineOf(const ScriptStep& step) const;

    sim::Driver& device_;
    std::ostream& out_;
    std::string scriptName_;
    std::vector<std::string> lines_;  // the script's, from its first
    StageNarrator narrator_;
    std::vector<ScriptStep> part_;  // the steps of the part under way
};

}  // namespace runner
