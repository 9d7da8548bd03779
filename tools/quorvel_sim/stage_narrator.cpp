#include "tools/quorvel_sim/stage_narrator.h"

#include <algorithm>

namespace runner {

namespace {

constexpr std::size_t kColumns = 80;

}  // namespace

StageNarrator::StageNarrator(sim::Driver& device) : device_(device), browser_(device.Browser()) {}

std::vector<std::string> StageNarrator::Account(const std::vector<ScriptStep>& steps,
                                                bool everyWindow) {
    const std::vector<sim::DeviceEvent> events = device_.Events();
    const std::vector<sim::DeviceEvent> since(
        events.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, events.size())), events.end());
    seen_ = events.size();
    const std::optional<sim::browser::BrowserStatus> before = browser_;
    browser_ = device_.Browser();
    StageView view{steps, since, before, browser_};
    view.everyWindow = everyWindow;
    return AccountOfStage(view, memory_);
}

void WriteAccount(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string indent = "   ";
        std::string rest = line;
        while (indent.size() + rest.size() > kColumns) {
            const std::size_t space = rest.rfind(' ', kColumns - indent.size());
            if (space == std::string::npos || space == 0) break;
            out << indent << rest.substr(0, space) << "\n";
            rest = rest.substr(space + 1);
            indent = "     ";
        }
        out << indent << rest << "\n";
    }
    out.flush();
}

}  // namespace runner
