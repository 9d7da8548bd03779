// The scenarios of this folder, each on every phone: every run of a scenario is quorvel-sim
// with the run's script, on one state directory for the whole scenario, and what its
// transcript, its screenshots and the registry afterwards show must be what the scenario
// expects. A failure names the first difference. Each holds too under 16 schedule seeds
// (ScheduleSeeds/..., run by the test command's seeds step): a seed that breaks one is named
// with the runner's option that replays it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/device/profile.h"
#include "sim/registry/registry_store.h"
#include "sim/text/unicode_text.h"
#include "support/png_reader.h"
#include "support/res_image.h"
#include "support/scenario_check.h"
#include "support/scenario_file.h"
#include "support/scenario_observed.h"
#include "support/scratch_dir.h"
#include "support/text_files.h"

namespace {

using quorvel_test::Scenario;

// The path comes from the source tree set at build time, so the scenarios are found whatever
// folder the test is started from.
const std::filesystem::path kFolder =
    std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "scenarios";
constexpr std::uint16_t kBannerPicture = 110;

// The profile is passed on unchanged, both as the --device argument and as the name that marks in
// the scenario are held against.
struct ScenarioCase {
    std::filesystem::path file;
    std::string profile;
};

void PrintTo(const ScenarioCase& c, std::ostream* out) {
    *out << c.file.filename().string() << " on " << c.profile;
}

std::vector<ScenarioCase> AllCases() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        if (entry.path().extension() == ".scenario") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<ScenarioCase> cases;
    for (const std::filesystem::path& file : files) {
        for (const std::string& profile : sim::DeviceProfile::Names()) {
            cases.push_back({file, profile});
        }
    }
    return cases;
}

std::string CaseName(const ScenarioCase& c) {
    std::string name;
    for (char ch : c.file.stem().string())
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    const std::map<std::string, std::string> phones = {{"qvga", "_Qvga"},
                                                       {"176x220", "_Narrow"},
                                                       {"240x240", "_Square"},
                                                       {"320x240", "_Landscape"}};
    return name + phones.at(c.profile);
}

using quorvel_test::Quoted;
using quorvel_test::ReadAll;

class ScenarioTest : public ::testing::TestWithParam<ScenarioCase> {
  protected:
    // Runs quorvel-sim with the run's script in a folder of its own, where its screenshots
    // land, on the state directory `state`; gives its exit code, -1 when it did not exit.
    int RunSim(const std::filesystem::path& folder, const std::filesystem::path& state,
               const std::string& script, const std::string& options) const {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "run.script") << script;
        const std::string command =
            "cd " + Quoted(folder.string()) + " && " + Quoted(QUORVEL_SIM_PATH) +
            " --timeout 20 --device " + GetParam().profile + options + " --state " +
            Quoted(state.string()) +
            " --script run.script --transcript run.jsonl < /dev/null > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every run of the scenario in `folder`, with the runner's further `options`.
    void RunsShowWhatTheyExpect(const std::filesystem::path& folder,
                                const std::string& options = "");

    // The state folder lies beside the run folders, not inside them, so a later run starts with
    // what earlier runs left. Another case gets a new fixture and starts afresh.
    quorvel_test::ScratchDir dir_;
};

void ScenarioTest::RunsShowWhatTheyExpect(const std::filesystem::path& top,
                                          const std::string& options) {
    std::string error;
    std::optional<Scenario> scenario = quorvel_test::ReadScenario(GetParam().file, &error);
    ASSERT_TRUE(scenario.has_value()) << error;
    const sim::Surface banner = quorvel_test::DecodedProgramPicture(kBannerPicture);
    const std::filesystem::path state = top / "state";
    for (std::size_t i = 0; i < scenario->runs.size(); ++i) {
        const quorvel_test::ScenarioRun& run = scenario->runs[i];
        const std::filesystem::path folder = top / ("run-" + std::to_string(i + 1));
        SCOPED_TRACE(GetParam().file.filename().string() + ", run " + std::to_string(i + 1) +
                     " of " + std::to_string(scenario->runs.size()) + ", on the " +
                     GetParam().profile + " phone" + options + " (in " + folder.string() + ")");
        const int exitCode = RunSim(folder, state, run.script, options);
        ASSERT_TRUE(exitCode >= 0 && exitCode != 2 && exitCode != 3)
            << "quorvel-sim exited " << exitCode << ": " << ReadAll(folder / "err.txt");

        std::optional<quorvel_test::ScenarioObserved> observed =
            quorvel_test::ObserveTranscript(ReadAll(folder / "run.jsonl"), &error);
        ASSERT_TRUE(observed.has_value()) << error;
        std::unique_ptr<sim::RegistryStore> registry = sim::RegistryStore::Open(state, &error);
        ASSERT_NE(registry, nullptr) << error;
        quorvel_test::ScenarioWorld world{
            GetParam().profile,
            [&](std::uint32_t root, const std::string& key, const std::string& name) {
                return registry->GetValue(sim::RegistryStore::RootKey(root), sim::Widen(key),
                                          sim::Widen(name));
            },
            [&](const std::string& shot) { return quorvel_test::ReadPng(folder / shot); }, banner};
        std::optional<std::string> difference =
            quorvel_test::FirstDifference(run.expect, *observed, world);
        EXPECT_FALSE(difference.has_value())
            << GetParam().file.filename().string() << ", " << *difference;
        if (difference) return;
    }
}

TEST_P(ScenarioTest, ShowsWhatItExpects) {
    RunsShowWhatTheyExpect(dir_.path());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The same expectations whichever of the ready threads the phone runs first at each switch.
constexpr int kScheduleSeeds = 16;

class SeededScenarioTest : public ScenarioTest {};

TEST_P(SeededScenarioTest, ShowsWhatItExpectsUnderEverySeed) {
    for (int seed = 1; seed <= kScheduleSeeds; ++seed) {
        RunsShowWhatTheyExpect(dir_.path() / ("seed-" + std::to_string(seed)),
                               " --schedule-seed " + std::to_string(seed));
        if (HasFailure()) {
            std::printf("scenario-seeds: %s on %s broke under --schedule-seed %d\n",
                        GetParam().file.filename().c_str(), GetParam().profile.c_str(), seed);
            return;
        }
    }
}

// The seeds vary the order of the phone's threads, which the screen's shape does not touch:
// the two phones of the first profiles carry them.
std::vector<ScenarioCase> SeededCases() {
    std::vector<ScenarioCase> cases = AllCases();
    std::erase_if(
        cases, [](const ScenarioCase& c) { return c.profile != "qvga" && c.profile != "176x220"; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ScheduleSeeds, SeededScenarioTest, ::testing::ValuesIn(SeededCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
