// Telling the built-in story: each stage run, pictured at its end and told in a few
// sentences; then the contact sheet of all the pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "sim/driver/driver.h"
#include "tools/quorvel_sim/contact_sheet.h"
#include "tools/quorvel_sim/stage_narrator.h"
#include "tools/quorvel_sim/step_runner.h"
#include "tools/quorvel_sim/story.h"

namespace runner {

class StoryTeller {
  public:
    // The pictures go into `folder`, which exists; the account to `out`. The device keeps
    // every event, which the stages' accounts are made of.
    StoryTeller(sim::Driver& device, std::filesystem::path folder, std::ostream& out);

    // Runs the stages one after another; the failure of a step ends the story.
    std::optional<StepFailure> Tell(const std::vector<StoryStage>& stages, StepRunner& steps);

    // The contact sheet of the stages told so far, written into the folder.
    bool WriteContactSheet(std::string* error);

    static constexpr const char* kContactSheetName = "contact-sheet.png";

  private:
    sim::Driver& device_;
    std::filesystem::path folder_;
    std::ostream& out_;
    StageNarrator narrator_;
    std::vector<SheetPicture> pictures_;
};

}  // namespace runner
