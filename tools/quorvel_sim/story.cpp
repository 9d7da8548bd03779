#include "tools/quorvel_sim/story.h"

#include <sstream>

namespace runner {

namespace {

struct StageText {
    const char* name;
    const char* title;
    const char* script;
    const char* settle;
};

// Each stage's screenshot is taken after its script: of a popup while it shows, or of the
// settled screen after `idle`. A toggle's popup closes before the click follows the switch:
// its stage waits for that after the picture.
constexpr StageText kStages[] = {
    {"info-screen", "Start: the info screen", "idle\n", ""},
    {"enable", "Enable: the popup", "tap SOFT1\npopup\n", ""},
    {"browser", "The browser, scrolling on", "idle\n", ""},
    {"page-down", "8: a page down", "tap 8\nidle\n", ""},
    {"right", "6: six steps right", "tap 6\nidle\n", ""},
    {"scrolling-off", "Volume-up: scrolling off", "tap VOLUP\npopup\n", "idle\n"},
    {"digit-passes", "8 reaches the browser as 8", "tap 8\nidle\n", ""},
    {"scrolling-on", "Volume-up: scrolling on", "tap VOLUP\npopup\n", "idle\n"},
    {"second-start", "A second start: it is back", "start\nidle\n", ""},
    {"exit", "Exit: the goodbye popup", "tap SOFT2\npopup\n", ""},
    {"ended", "Quorvel has ended", "idle\n", ""},
};

std::vector<ScriptStep> Steps(const char* text) {
    std::istringstream script(text);
    ScriptError error;
    return *ParseScript(script, &error);
}

}  // namespace

std::vector<StoryStage> BuiltInStory() {
    std::vector<StoryStage> stages;
    for (const StageText& text : kStages) {
        stages.push_back(StoryStage{text.name, text.title, Steps(text.script), Steps(text.settle)});
    }
    return stages;
}

std::vector<ScriptStep> BuiltInSession() {
    std::vector<ScriptStep> steps;
    for (const StoryStage& stage : BuiltInStory()) {
        steps.insert(steps.end(), stage.steps.begin(), stage.steps.end());
        steps.insert(steps.end(), stage.settle.begin(), stage.settle.end());
    }
    return steps;
}

}  // namespace runner
