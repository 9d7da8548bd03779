// What a run with one failing call must give. Most calls' failures must leave the session as
// it was without faults (as far as the checks see); the outcome table lists the sites whose
// failure must change it, with the outcome they give instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sweep/sweep_session.h"

namespace sweep {

enum class Outcome {
    AsWithoutFaults,       // everything as in the run without faults
    KeyGoesOnAsTyped,      // the key of that step reaches the browser as typed, untranslated
    ReleaseGoesOnAsTyped,  // as KeyGoesOnAsTyped, for a release only
    NothingTranslated,     // no hook: every key reaches the browser as typed
    StartedAgain,          // that start brings nothing forward; one more start does
    NoBrowser,             // no browser starts: no key reaches one, none toggles
    PopupNotShown,         // the popup of that step does not show
    NoPopupShows,          // no popup ever shows
};

const char* OutcomeText(Outcome outcome);

// The outcome table's entry for a site, AsWithoutFaults for the sites it does not list. A row
// without " via " stands for its site from whichever caller.
Outcome OutcomeOfSite(const std::string& site);

// One row of the outcome table, for the documentation and the report.
struct OutcomeRow {
    const char* site;
    Outcome outcome;
};
const OutcomeRow* OutcomeRowsBegin();
const OutcomeRow* OutcomeRowsEnd();

// What the check of one run needs to know of its failing call.
struct ExpectedRun {
    Outcome outcome = Outcome::AsWithoutFaults;
    // The call closes a handle: while it failed, the copy that made it holds one handle more.
    bool closesHandle = false;
    std::uint32_t pid = 0;  // the copy that makes the call
};

// The first check that `run` breaks, compared with `baseline` (the run without faults); none
// when it passes them all. Checks: the device failed the call; the device came to rest after
// every step (nothing hangs); Exit ended the program by itself with 0; every copy started
// ended by itself with 0; as many starts as expected; no window and no hook of the program
// left; the handles the program holds before Exit; the click setting back to the user's
// sound; at each step the commands the program's window got, the popups that showed and the
// keys the browser got.
std::optional<std::string> FirstBrokenCheck(const SessionRecord& baseline, const SessionRecord& run,
                                            const ExpectedRun& expected, bool faulted);

}  // namespace sweep
