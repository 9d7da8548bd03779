// A scenario run's expectations against what it showed. Each [expect] line is one of these
// (a line that begins with a phone's name and a colon, "qvga:", "176x220:", "240x240:" or
// "320x240:", holds on that phone only, one that begins with "device:" or "wine:" on the
// simulated device or on Wine only; a scenario marks so what must differ on Wine, with its
// reason in a comment beside it):
//
//   program exit CODE | program running    the first copy ended by itself with CODE, or still
//                                          ran when the run ended (one such line a run)
//   start N brought-forward | runs | exit CODE
//                                          the N-th `start` of the script (a line for each)
//   popup TEXT                             the popups, in order, with their texts; without
//                                          such lines no popup may show
//   keys CLASS: MSG KEY, MSG KEY, ...      every key message windows of CLASS received, in
//   keys CLASS: none                       order (lines for one class go on with its list);
//                                          MSG down or up (sysdown, sysup for a system
//                                          key message), KEY the keypad's name or 0xNN
//   hooks installed N removed N            low-level keyboard hooks put in and taken out
//   registry KEY NAME TYPE DATA            a registry value afterwards, in the words of the
//   registry KEY NAME none                 script's `reg` step; or that there is none
//   order WHAT / then WHAT ...             these happened in this order (others between):
//                                          popup TEXT, popup-closed TEXT, shown CLASS,
//                                          hidden CLASS, destroyed CLASS, front CLASS,
//                                          hook-installed, hook-removed, started FILE,
//                                          ended FILE, close CLASS, close-outcome CLASS
//                                          OUTCOME, hibernate CLASS, low-memory
//   banner SHOT X Y                        in the run's screenshot SHOT the info screen's
//                                          banner has its top-left corner at (X, Y) of the
//                                          main window's client area
//   lines SHOT FROM N                      in SHOT the main window's client area shows N
//                                          lines of text (runs of rows with ink) from its
//                                          row FROM down, the last one whole above the
//                                          window's bottom edge
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/gdi/surface.h"
#include "sim/registry/registry_record.h"
#include "support/scenario_file.h"
#include "support/scenario_observed.h"

namespace quorvel_test {

struct ScenarioWorld {
    std::string profile;  // a phone's name: "qvga", "176x220", "240x240" or "320x240"
    // The registry after the run: a value below a root (0x80000001 ...) and a key path.
    std::function<std::optional<sim::RegistryValue>(std::uint32_t, const std::string&,
                                                    const std::string&)>
        registry;
    // A screenshot the run's script took, by the name it gave.
    std::function<std::optional<sim::Surface>(const std::string&)> shot;
    sim::Surface banner;              // the info screen's banner picture as decoded
    std::string platform = "device";  // or "wine"
};

// The first expectation that does not hold, as "line N: what was expected, what happened";
// nullopt when every one holds. A line that is no expectation is a difference too.
std::optional<std::string> FirstDifference(const std::vector<ScenarioLine>& expect,
                                           const ScenarioObserved& observed,
                                           const ScenarioWorld& world);

}  // namespace quorvel_test
