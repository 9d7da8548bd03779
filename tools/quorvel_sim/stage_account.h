// A short account of one stage of a run, in sentences a person can follow: what was pressed,
// what appeared, what the browser received.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/apps/browser/browser_status.h"
#include "sim/device/event_log.h"
#include "tools/quorvel_sim/script.h"

namespace runner {

// What the events so far told of the run's windows and processes.
class RunMemory {
  public:
    void Note(const sim::DeviceEvent& event);
    std::string ClassOf(std::int64_t hwnd) const;
    std::string ImageOf(std::int64_t pid) const;
    std::int64_t FirstProgram() const { return firstProgram_; }
    bool MainWindowShownBefore() const { return mainShows_ > 1; }
    bool MadeWindows(std::int64_t pid) const { return windowMakers_.count(pid) != 0; }
    bool HookIn() const { return hooks_ > 0; }

  private:
    std::map<std::int64_t, std::string> classes_;
    std::map<std::int64_t, std::string> images_;
    std::set<std::int64_t> windowMakers_;
    std::int64_t firstProgram_ = -1;
    int mainShows_ = 0;
    int hooks_ = 0;
};

struct StageView {
    const std::vector<ScriptStep>& steps;
    const std::vector<sim::DeviceEvent>& events;  // those of this stage, in order
    std::optional<sim::browser::BrowserStatus> browserBefore;
    std::optional<sim::browser::BrowserStatus> browserAfter;
    // Tell also the keys that went to other windows than the browser, and those that came
    // before Quorvel's hook went in: for a script of a user's own, whose keys may go astray.
    bool everyWindow = false;
};

// `memory` has noted the events before the stage's; it notes the stage's as it goes.
std::vector<std::string> AccountOfStage(const StageView& stage, RunMemory& memory);

// A key as the account names it: the keypad's name, PAGE UP and PAGE DOWN, else its number.
std::string KeyWord(std::int64_t vk);

}  // namespace runner
