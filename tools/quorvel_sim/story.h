// The built-in story: the whole job in stages a person can follow, each pictured by a
// screenshot.
#pragma once

#include <string>
#include <vector>

#include "tools/quorvel_sim/script.h"

namespace runner {

struct StoryStage {
    std::string name;                // of its screenshot's file, "enable"
    std::string title;               // short enough for the contact sheet's caption
    std::vector<ScriptStep> steps;   // up to its screenshot
    std::vector<ScriptStep> settle;  // after it, still this stage's doing
};

std::vector<StoryStage> BuiltInStory();

}  // namespace runner
