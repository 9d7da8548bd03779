#include "support/scenario_observed.h"

#include <cstdio>
#include <sstream>

#include "sim/text/event_names.h"
#include "sim/text/keypad_names.h"
#include "support/flat_json.h"

namespace quorvel_test {

namespace {

const std::string kProgramImage = "\\Program Files\\Quorvel\\quorvel.exe";
const std::string kMainClass = "HelloApp";

std::string FileName(const std::string& image) {
    const std::size_t slash = image.find_last_of('\\');
    return slash == std::string::npos ? image : image.substr(slash + 1);
}

struct Copy {
    std::int64_t pid = 0;
    bool madeWindow = false;
    bool broughtForward = false;  // another copy's main window came to the front meanwhile
    std::optional<std::int64_t> exit;
};

}  // namespace

std::string ScenarioKeyName(std::int64_t vk) {
    if (std::optional<std::string_view> name = sim::KeypadKeyName(static_cast<std::uint32_t>(vk))) {
        return std::string(*name);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<long long>(vk));
    return text;
}

std::optional<ScenarioObserved> ObserveTranscript(const std::string& transcript,
                                                  std::string* error) {
    ScenarioObserved observed;
    std::map<std::int64_t, std::string> classes;  // of each window
    std::map<std::int64_t, std::int64_t> owners;  // the process of each window
    std::map<std::int64_t, std::string> images;   // of each process
    std::vector<Copy> copies;                     // of the program, in start order
    std::map<std::int64_t, std::string> popupTexts;
    bool mainSeen = false;
    std::int64_t mainWindow = 0;
    auto copyOf = [&](std::int64_t pid) -> Copy* {
        for (Copy& copy : copies) {
            if (copy.pid == pid) return &copy;
        }
        return nullptr;
    };
    std::istringstream lines(transcript);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::optional<FlatObject> event = ParseFlatJsonObject(line);
        if (!event) {
            *error = "transcript line " + std::to_string(number) + " is no event: " + line;
            return std::nullopt;
        }
        const std::string kind = TextOf(*event, "event");
        const std::int64_t hwnd = IntOf(*event, "hwnd");
        const std::int64_t pid = IntOf(*event, "pid");
        auto happened = [&](const std::string& what) { observed.happenings.push_back(what); };
        if (kind == sim::events::kProcessStart) {
            images[pid] = TextOf(*event, "image");
            if (images[pid] == kProgramImage)
                copies.push_back(Copy{pid, false, false, std::nullopt});
            happened("started " + FileName(images[pid]));
        } else if (kind == sim::events::kProcessExit) {
            const bool byItself = TextOf(*event, "ended-by").empty();
            if (Copy* copy = copyOf(pid); copy != nullptr && byItself) {
                copy->exit = IntOf(*event, "code");
            }
            happened("ended " + FileName(images[pid]));
        } else if (kind == sim::events::kWindowCreate) {
            classes[hwnd] = TextOf(*event, "class");
            owners[hwnd] = pid;
            if (Copy* copy = copyOf(pid)) copy->madeWindow = true;
            if (classes[hwnd] == kMainClass && !mainSeen) {
                mainSeen = true;
                mainWindow = hwnd;
                observed.mainLeft = static_cast<int>(IntOf(*event, "x"));
                observed.mainTop = static_cast<int>(IntOf(*event, "y"));
                observed.mainWidth = static_cast<int>(IntOf(*event, "width"));
                observed.mainHeight = static_cast<int>(IntOf(*event, "height"));
            }
        } else if (kind == sim::events::kWindowPlace) {
            if (mainSeen && hwnd == mainWindow) {
                observed.mainWidth = static_cast<int>(IntOf(*event, "width"));
                observed.mainHeight = static_cast<int>(IntOf(*event, "height"));
            }
        } else if (kind == sim::events::kWindowShow) {
            happened("shown " + classes[hwnd]);
        } else if (kind == sim::events::kWindowHide) {
            happened("hidden " + classes[hwnd]);
        } else if (kind == sim::events::kWindowDestroy) {
            happened("destroyed " + classes[hwnd]);
        } else if (kind == sim::events::kForeground) {
            const std::string windowClass = TextOf(*event, "class");
            happened("front " + windowClass);
            // A copy still starting while another's main window comes forward has found it.
            if (windowClass == kMainClass) {
                for (Copy& copy : copies) {
                    if (!copy.exit && !copy.madeWindow && owners[hwnd] != copy.pid) {
                        copy.broughtForward = true;
                    }
                }
            }
        } else if (kind == sim::events::kPopupShow) {
            popupTexts[hwnd] = TextOf(*event, "text");
            observed.popups.push_back(popupTexts[hwnd]);
            happened("popup " + popupTexts[hwnd]);
        } else if (kind == sim::events::kPopupClose) {
            happened("popup-closed " + popupTexts[hwnd]);
        } else if (kind == sim::events::kHookInstall) {
            ++observed.hooksInstalled;
            happened("hook-installed");
        } else if (kind == sim::events::kHookRemove) {
            ++observed.hooksRemoved;
            happened("hook-removed");
        } else if (kind == sim::events::kClose) {
            happened("close " + TextOf(*event, "class"));
        } else if (kind == sim::events::kCloseOutcome) {
            happened("close-outcome " + TextOf(*event, "class") + " " + TextOf(*event, "outcome"));
        } else if (kind == sim::events::kHibernate) {
            happened("hibernate " + TextOf(*event, "class"));
        } else if (kind == sim::events::kLowMemory) {
            happened("low-memory");
        } else if (kind == sim::events::kKey) {
            // A system key message shows as sysdown or sysup.
            const std::string prefix = TextOf(*event, "kind") == "system" ? "sys" : "";
            observed.keys[TextOf(*event, "class")].push_back(prefix + TextOf(*event, "msg") + " " +
                                                             ScenarioKeyName(IntOf(*event, "vk")));
        }
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const Copy& copy = copies[i];
        if (i == 0) {
            observed.programExit = copy.exit;
        } else if (!copy.madeWindow && copy.broughtForward && copy.exit == 0) {
            observed.starts.push_back("brought-forward");
        } else if (copy.exit) {
            observed.starts.push_back("exit " + std::to_string(*copy.exit));
        } else {
            observed.starts.push_back("runs");
        }
    }
    return observed;
}

}  // namespace quorvel_test
