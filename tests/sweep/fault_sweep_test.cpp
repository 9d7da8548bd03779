// The fault sweep: the user's whole session once without faults, every platform call the
// program made in it named by its call site, then the session again for each call with that
// one call failing, each run checked against the run without faults (see sweep_outcomes.h).
// It prints "fault-sweep: N calls, N runs, N failed", and for each failed run the call, its
// site and the first check that broke.
//
// Each run is a child process: this executable running SweepSession.WithoutFaultsEveryCheckHolds
// with QUORVEL_SWEEP_FAULT naming the call. QUORVEL_SWEEP_ONLY=TEXT sweeps only the calls whose
// description holds TEXT; QUORVEL_SWEEP_JOBS=N runs N at once (default: the processors this
// process may use, at most 8); QUORVEL_SWEEP_LIST=1 lists the calls it would
// sweep and runs none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/device_test.h"
#include "sweep/call_sites.h"
#include "sweep/child_runs.h"
#include "sweep/sweep_outcomes.h"
#include "sweep/sweep_plan.h"
#include "sweep/sweep_session.h"

namespace {

using sweep::SessionRecord;

constexpr int kMostJobs = 8;

class SweepSession : public quorvel_test::DeviceTest {};

void ExpectTheSessionWithoutFaults(const SessionRecord& record);

// Without faults, and the sweep's baseline. With QUORVEL_SWEEP_FAULT set, one run of the sweep:
// the session with that call failing, its record written for the sweep to judge.
TEST_F(SweepSession, WithoutFaultsEveryCheckHolds) {
    if (const char* fault = std::getenv(sweep::kFaultVariable)) {
        const std::optional<sweep::SweepFault> parsed = sweep::ParseFault(fault);
        ASSERT_TRUE(parsed) << "not a call: " << fault;
        const char* path = std::getenv(sweep::kRecordVariable);
        ASSERT_NE(path, nullptr);
        const SessionRecord record = sweep::RunSession(device_, parsed);
        std::ofstream(path) << sweep::Serialize(record);
        return;
    }
    ExpectTheSessionWithoutFaults(sweep::RunSession(device_, std::nullopt));
}

// The session's checks whichever of the ready threads the phone runs first at each switch
// (the test command's seeds step; the sweep itself keeps the unseeded order, by which it
// names the n-th call).
class SeededSweepSession : public quorvel_test::DeviceTest,
                           public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    SeededSweepSession()
        : DeviceTest("qvga", sim::QuorvelProgram(), sim::Schedule{.seed = GetParam()}) {}
};

TEST_P(SeededSweepSession, WithoutFaultsEveryCheckHolds) {
    SCOPED_TRACE("schedule seed " + std::to_string(GetParam()));
    ExpectTheSessionWithoutFaults(sweep::RunSession(device_, std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(ScheduleSeeds, SeededSweepSession, ::testing::Values(1u, 2u, 3u, 4u));

void ExpectTheSessionWithoutFaults(const SessionRecord& record) {
    EXPECT_EQ(sweep::FirstBrokenCheck(record, record, {}, false), std::nullopt);
    ASSERT_EQ(record.copies.size(), 2u) << "the program and the copy of the second start";
    EXPECT_EQ(record.program, record.copies[0].pid);
    // The mutex and the hook.
    EXPECT_EQ(record.handlesBeforeExit, 2u);
    EXPECT_EQ(record.clickSetting, sweep::kUserClickSound);
    // The digits were translated: 5 is Enter, its release goes on.
    const auto five = std::find_if(record.steps.begin(), record.steps.end(),
                                   [](const sweep::StepRecord& s) { return s.name == "press 5"; });
    ASSERT_NE(five, record.steps.end());
    EXPECT_EQ(five->browserKeys, (std::vector<std::string>{"down 13", "up 13"}));
    EXPECT_EQ((five + 1)->browserKeys, (std::vector<std::string>{"up 53"}));
}

TEST(CallSiteNames, AreTheFunctionsPlainNames) {
    const struct {
        const char* symbol;
        const char* plain;
    } cases[] = {
        {"WinMain(HINSTANCE__*, HINSTANCE__*, char16_t*, int)", "WinMain"},
        {"(anonymous namespace)::WindowManagerProbe::IsBrowserForeground()",
         "WindowManagerProbe::IsBrowserForeground"},
        {"WindowPainter::CopyToPaint(long, long, HBITMAP__*) const", "WindowPainter::CopyToPaint"},
        {"LookUp<long (*)(int, unsigned long, long)>", "LookUp"},
        // Templates name their return type, a function pointer around the function.
        {"long (*LookUp<long (*)(int, long)>(HINSTANCE__*, char16_t const*))(int, long)", "LookUp"},
        {"std::pair<int, int> Twice<int>(int)", "Twice"},
        {"PopupTimerThread", "PopupTimerThread"},
        // A renamed copy of the program, whose symbols the symbolizer names.
        {"quorvel_copy1__Z21CheckPreviousInstancePKDsS0_Pi", "CheckPreviousInstance"},
        {"quorvel_copy2_WinMain", "WinMain"},
    };
    for (const auto& c : cases) EXPECT_EQ(sweep::PlainFunctionName(c.symbol), c.plain);
}

class FaultSweep : public quorvel_test::DeviceTest {
  protected:
    static int Jobs() {
        if (const char* jobs = std::getenv("QUORVEL_SWEEP_JOBS"))
            return std::max(1, std::atoi(jobs));
        return std::min(sweep::AvailableProcessors(), kMostJobs);
    }
};

TEST_F(FaultSweep, EveryCallOfTheSessionFailsOnceInTurn) {
    device_.KeepCallStacks();
    const SessionRecord baseline = sweep::RunSession(device_, std::nullopt);
    ASSERT_EQ(sweep::FirstBrokenCheck(baseline, baseline, {}, false), std::nullopt);

    std::vector<std::uint32_t> copies;
    std::vector<sim::TraceEntry> trace;
    for (const sweep::CopyRecord& copy : baseline.copies) {
        copies.push_back(copy.pid);
        std::vector<sim::TraceEntry> own = device_.Trace(copy.pid);
        trace.insert(trace.end(), own.begin(), own.end());
    }
    sweep::CallSites sites(QUORVEL_SOURCE_DIR "/src/");
    std::string error;
    ASSERT_TRUE(sites.Resolve(trace, &error)) << error;
    sweep::SweepPlan plan = sweep::PlanSweep(trace, sites, copies);
    for (const std::string& problem : plan.problems) ADD_FAILURE() << problem;
    ASSERT_TRUE(plan.problems.empty());
    // A row of the outcome table that names no call of the session has gone stale.
    for (const sweep::OutcomeRow* row = sweep::OutcomeRowsBegin(); row != sweep::OutcomeRowsEnd();
         ++row) {
        EXPECT_TRUE(std::any_of(plan.runs.begin(), plan.runs.end(),
                                [row](const sweep::SweptCall& call) {
                                    return sweep::OutcomeOfSite(call.site) == row->outcome &&
                                           call.site.rfind(row->site, 0) == 0;
                                }))
            << "no call of the session at " << row->site;
    }

    if (const char* only = std::getenv("QUORVEL_SWEEP_ONLY")) {
        std::erase_if(plan.runs, [only](const sweep::SweptCall& call) {
            return sweep::CallText(call).find(only) == std::string::npos;
        });
    }
    if (std::getenv("QUORVEL_SWEEP_LIST") != nullptr) {
        for (const sweep::SweptCall& call : plan.runs) {
            std::printf("fault-sweep: %s, expected %s\n", sweep::CallText(call).c_str(),
                        sweep::OutcomeText(call.expected.outcome));
        }
        std::printf("fault-sweep: %zu calls, %zu runs listed\n", plan.calls, plan.runs.size());
        return;
    }
    std::vector<sweep::SweepFault> faults;
    for (const sweep::SweptCall& call : plan.runs) faults.push_back(call.fault);
    const std::vector<sweep::ChildResult> results = sweep::RunChildren(
        "SweepSession.WithoutFaultsEveryCheckHolds", faults, Jobs(), state_.path());

    std::size_t failed = 0;
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        const sweep::SweptCall& call = plan.runs[i];
        std::optional<std::string> broken =
            results[i].record
                ? sweep::FirstBrokenCheck(baseline, *results[i].record, call.expected, true)
                : results[i].trouble;
        if (!broken) continue;
        ++failed;
        std::printf("fault-sweep: FAILED %s, expected %s: %s\n", sweep::CallText(call).c_str(),
                    sweep::OutcomeText(call.expected.outcome), broken->c_str());
    }
    std::printf("fault-sweep: %zu calls, %zu runs, %zu failed\n", plan.calls, plan.runs.size(),
                failed);
    std::fflush(stdout);
    EXPECT_EQ(failed, 0u);
}

}  // namespace
