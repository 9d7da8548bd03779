#include "sweep/sweep_outcomes.h"

#include <iterator>

namespace sweep {

namespace {

// The sites whose failure must change what the session gives.
constexpr OutcomeRow kOutcomes[] = {
    // Start-up: the copy ends at once with 0 (nothing to show, no window, or no menu bar),
    // or its window stays hidden; a person starts it again.
    {"WinMain > LoadStringW", Outcome::StartedAgain},
    {"CheckPreviousInstance > CreateMutexW", Outcome::StartedAgain},
    {"RegisterMainWindowClass > RegisterClassW", Outcome::StartedAgain},
    {"WinMain > CreateWindowExW", Outcome::StartedAgain},
    {"CreateMenuBar > SHCreateMenuBar", Outcome::StartedAgain},
    {"CreateMenuBar > LoadStringW", Outcome::StartedAgain},
    {"WinMain > ShowWindow", Outcome::StartedAgain},
    // Enable: without the library or one of its three functions, or the hook itself, no hook
    // is put in; without the browser's start no browser.
    {"InstallKeyboardHook > LoadLibraryW", Outcome::NothingTranslated},
    {"LookUp > GetProcAddressW", Outcome::NothingTranslated},
    {"InstallKeyboardHook > SetWindowsHookExW", Outcome::NothingTranslated},
    {"LaunchBrowser > ShellExecuteEx", Outcome::NoBrowser},
    // Volume-up's toggle without its thread: the press is consumed, nothing toggles.
    {"StartScrollingToggle > CreateThread", Outcome::PopupNotShown},
    // A popup without its timer thread (nothing would close it), its template or its dialog.
    {"ShowPopup > CreateThread", Outcome::PopupNotShown},
    {"RunPopupDialog > FindResourceW", Outcome::PopupNotShown},
    {"RunPopupDialog > LoadResource", Outcome::PopupNotShown},
    {"RunPopupDialog > DialogBoxIndirectParamW", Outcome::PopupNotShown},
    // Without the work area the popups are placed with no size: none is seen.
    {"ReadScreenMetrics > SystemParametersInfoW", Outcome::NoPopupShows},
    // A foreground question of the hook that fails answers "not the browser": the key goes
    // on as typed. The map's first question only decides whether volume-up's release is
    // swallowed; a press asks again. (Keystrokes the program makes go on either way.)
    {"WindowManagerProbe::HasForegroundWindow > GetForegroundWindow via DecideNavigationAction "
     "#1",
     Outcome::ReleaseGoesOnAsTyped},
    {"WindowManagerProbe::HasForegroundWindow > GetForegroundWindow", Outcome::KeyGoesOnAsTyped},
    {"WindowManagerProbe::IsBrowserForeground > GetForegroundWindow", Outcome::KeyGoesOnAsTyped},
    {"WindowManagerProbe::IsBrowserForeground > FindWindowW", Outcome::KeyGoesOnAsTyped},
};

std::string KeysText(const std::vector<std::string>& keys) {
    std::string text = "[";
    for (std::size_t i = 0; i < keys.size(); ++i) text += (i == 0 ? "" : ", ") + keys[i];
    return text + "]";
}

// The key of a press or release step, as typed.
std::vector<std::string> AsTyped(const StepRecord& step) {
    const bool press = step.name.rfind("press ", 0) == 0;
    return {std::string(press ? "down " : "up ") + std::to_string(step.key)};
}

std::vector<std::string> ExpectedKeys(const StepRecord& baseline, bool faultStep, Outcome outcome) {
    switch (outcome) {
        case Outcome::KeyGoesOnAsTyped:
            return faultStep && baseline.key != 0 ? AsTyped(baseline) : baseline.browserKeys;
        case Outcome::ReleaseGoesOnAsTyped:
            return faultStep && baseline.key != 0 && baseline.name.rfind("release ", 0) == 0
                       ? AsTyped(baseline)
                       : baseline.browserKeys;
        case Outcome::NothingTranslated:
            return baseline.key != 0 ? AsTyped(baseline) : baseline.browserKeys;
        case Outcome::NoBrowser:
            return {};
        case Outcome::AsWithoutFaults:
        case Outcome::StartedAgain:
        case Outcome::PopupNotShown:
        case Outcome::NoPopupShows:
            break;
    }
    return baseline.browserKeys;
}

std::size_t ExpectedPopups(const StepRecord& baseline, bool faultStep, Outcome outcome) {
    switch (outcome) {
        case Outcome::KeyGoesOnAsTyped:
            // A key that goes on toggles nothing.
            return faultStep && baseline.key != 0 ? 0 : baseline.popups;
        case Outcome::NothingTranslated:
        case Outcome::NoBrowser:
            return baseline.key != 0 ? 0 : baseline.popups;
        case Outcome::PopupNotShown:
            return faultStep && baseline.popups > 0 ? baseline.popups - 1 : baseline.popups;
        case Outcome::NoPopupShows:
            return 0;
        case Outcome::ReleaseGoesOnAsTyped:  // a release shows no popup anyway
        case Outcome::AsWithoutFaults:
        case Outcome::StartedAgain:
            break;
    }
    return baseline.popups;
}

}  // namespace

const char* OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::AsWithoutFaults:
            return "as without faults";
        case Outcome::KeyGoesOnAsTyped:
            return "that key reaches the browser as typed, untranslated";
        case Outcome::ReleaseGoesOnAsTyped:
            return "a release then reaches the browser as typed; a press as without faults";
        case Outcome::NothingTranslated:
            return "no hook: every key reaches the browser as typed";
        case Outcome::StartedAgain:
            return "that copy shows nothing and ends with 0 or stays hidden; a start again "
                   "brings the program forward";
        case Outcome::NoBrowser:
            return "no browser: no key reaches one, none toggles";
        case Outcome::PopupNotShown:
            return "the popup of that step does not show";
        case Outcome::NoPopupShows:
            return "the popups have no size: none shows";
    }
    return "?";
}

Outcome OutcomeOfSite(const std::string& site) {
    for (const OutcomeRow& row : kOutcomes) {
        const std::string name = row.site;
        if (site == name || site.rfind(name + " via ", 0) == 0) return row.outcome;
    }
    return Outcome::AsWithoutFaults;
}

const OutcomeRow* OutcomeRowsBegin() {
    return std::begin(kOutcomes);
}

const OutcomeRow* OutcomeRowsEnd() {
    return std::end(kOutcomes);
}

std::optional<std::string> FirstBrokenCheck(const SessionRecord& baseline, const SessionRecord& run,
                                            const ExpectedRun& expected, bool faulted) {
    if (faulted && !run.faultFailed) return "the device did not make the call fail";
    for (const StepRecord& step : run.steps) {
        if (!step.rested) return "the device did not come to rest after step \"" + step.name + "\"";
    }
    if (run.steps.size() != baseline.steps.size()) return "the session stopped early";
    if (!run.exitEnded) return "Exit did not end the program";
    int faultStep = -1;
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        if (run.steps[i].faultGiven) {
            faultStep = static_cast<int>(i);
            break;
        }
    }
    for (const CopyRecord& copy : run.copies) {
        const std::string which = "copy " + std::to_string(copy.pid);
        if (!copy.exitCode) return which + " still runs";
        if (!copy.endedByItself) return which + " did not end by itself";
        if (*copy.exitCode != 0) return which + " ended with " + std::to_string(*copy.exitCode);
    }
    const std::size_t starts =
        baseline.copies.size() + (expected.outcome == Outcome::StartedAgain ? 1 : 0);
    if (run.copies.size() != starts) {
        return std::to_string(run.copies.size()) + " starts were needed, " +
               std::to_string(starts) + " expected";
    }
    if (run.windowsLeft != 0) return "a window of the program is left";
    for (const CopyRecord& copy : run.copies) {
        if (copy.hooksLeft != 0) return "a hook of copy " + std::to_string(copy.pid) + " is left";
    }
    // The Exit step is the last; a close that failed before it keeps its handle until then.
    std::size_t handles = baseline.handlesBeforeExit;
    if (expected.outcome == Outcome::NothingTranslated) --handles;
    if (expected.closesHandle && expected.pid == run.program && faultStep >= 0 &&
        faultStep + 1 < static_cast<int>(run.steps.size())) {
        ++handles;
    }
    if (run.handlesBeforeExit != handles) {
        return "the program held " + std::to_string(run.handlesBeforeExit) +
               " handles before Exit, " + std::to_string(handles) + " expected";
    }
    if (run.clickSetting != kUserClickSound) {
        return "the click setting is \"" + run.clickSetting + "\", not the user's \"" +
               kUserClickSound + "\"";
    }
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        if (run.steps[i].commands != baseline.steps[i].commands) {
            return "at step \"" + run.steps[i].name + "\" the program's window got the commands " +
                   KeysText(run.steps[i].commands) + ", expected " +
                   KeysText(baseline.steps[i].commands);
        }
        const std::size_t popups =
            ExpectedPopups(baseline.steps[i], static_cast<int>(i) == faultStep, expected.outcome);
        if (run.steps[i].popups != popups) {
            return "at step \"" + run.steps[i].name + "\" " + std::to_string(run.steps[i].popups) +
                   " popups showed, expected " + std::to_string(popups);
        }
    }
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        const std::vector<std::string> keys =
            ExpectedKeys(baseline.steps[i], static_cast<int>(i) == faultStep, expected.outcome);
        if (run.steps[i].browserKeys != keys) {
            return "at step \"" + run.steps[i].name + "\" the browser got " +
                   KeysText(run.steps[i].browserKeys) + ", expected " + KeysText(keys);
        }
    }
    return std::nullopt;
}

}  // namespace sweep
