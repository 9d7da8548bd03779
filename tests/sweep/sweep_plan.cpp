#include "sweep/sweep_plan.h"

#include <algorithm>
#include <map>
#include <utility>

#include "sweep/platform_failures.h"

namespace sweep {

namespace {

// The functions that run a loop repeating the same calls many times: the popup's timer, which
// polls for 1.5 s, and the keystrokes a translated key becomes, each of which goes through the
// hook again.
const char* const kRepeatingLoops[] = {"PopupTimerThread", "Inject"};

// The repeating loop a call was made in, or null.
const char* LoopOf(const CallSite& site) {
    for (const std::string& function : site.functions) {
        for (const char* loop : kRepeatingLoops) {
            if (function == loop) return loop;
        }
    }
    return nullptr;
}

// Hook calls on the stack: more than one means a keystroke the program made itself, inside
// the hook call of the key typed.
std::size_t HookDepth(const CallSite& site) {
    return static_cast<std::size_t>(
        std::count(site.functions.begin(), site.functions.end(), "KeyboardHookProc"));
}

std::string Ordinal(std::size_t n) {
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                         : n % 10 == 1                    ? "st"
                         : n % 10 == 2                    ? "nd"
                         : n % 10 == 3                    ? "rd"
                                                          : "th";
    return std::to_string(n) + suffix;
}

}  // namespace

std::string CallText(const SweptCall& call) {
    return call.copy + " " + call.site + " (" + Ordinal(call.occurrence) + " time) [" +
           FaultText(call.fault) + "]";
}

SweepPlan PlanSweep(const std::vector<sim::TraceEntry>& trace, const CallSites& sites,
                    const std::vector<std::uint32_t>& copies) {
    SweepPlan plan;
    std::vector<CallSite> named;
    named.reserve(trace.size());
    // Each run of a loop: the calls one thread makes in a row within the loop's function. For
    // each run and site, how often the loop passed it, to know its last pass.
    std::vector<std::size_t> loopRun(trace.size(), 0);
    std::map<std::uint32_t, std::pair<const char*, std::size_t>> threadLoop;
    std::map<std::pair<std::size_t, std::string>, std::size_t> passes;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        named.push_back(sites.SiteOf(trace[i]));
        const char* loop = LoopOf(named.back());
        auto& [previous, run] = threadLoop[trace[i].tid];
        if (loop != previous) run = loop != nullptr ? ++runs : 0;
        previous = loop;
        loopRun[i] = run;
        if (run != 0) ++passes[{run, named.back().name}];
    }
    std::map<std::pair<std::size_t, std::string>, std::size_t> passed;
    std::map<std::pair<std::uint32_t, std::string>, std::size_t> seenInCopy;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const sim::TraceEntry& entry = trace[i];
        const CallSite& site = named[i];
        ++plan.calls;
        const std::size_t occurrence = ++seenInCopy[{entry.pid, site.name}];
        const std::size_t pass = loopRun[i] != 0 ? ++passed[{loopRun[i], site.name}] : 0;
        const PlatformFailure* failure = FailureOf(entry.function);
        if (failure == nullptr) {
            plan.problems.push_back(entry.function + " has no row in the failure table");
            continue;
        }
        if (!CanFail(*failure)) continue;
        if (site.name.empty()) {
            plan.problems.push_back(entry.function + " has no frame of the program's code");
            continue;
        }
        if (pass > kLoopPassesSwept && pass != passes[{loopRun[i], site.name}]) continue;
        SweptCall call;
        call.fault = SweepFault{entry.pid, entry.function, entry.nth};
        call.site = site.name;
        const auto copy = std::find(copies.begin(), copies.end(), entry.pid);
        call.copy = "copy " + std::to_string(copy - copies.begin() + 1);
        call.occurrence = occurrence;
        call.expected.outcome = OutcomeOfSite(site.name);
        const bool keyOutcome = call.expected.outcome == Outcome::KeyGoesOnAsTyped ||
                                call.expected.outcome == Outcome::ReleaseGoesOnAsTyped;
        if (keyOutcome && HookDepth(site) > 1) {
            call.expected.outcome = Outcome::AsWithoutFaults;
        }
        call.expected.pid = entry.pid;
        call.expected.closesHandle =
            entry.function == "CloseHandle" || entry.function == "RegCloseKey";
        plan.runs.push_back(std::move(call));
    }
    return plan;
}

}  // namespace sweep
