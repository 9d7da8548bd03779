// `make build` builds everything whatever made the tree first: a tree `make demo` made (no
// tests, no benchmarks), one whose tests were switched on alone (benchmarks still off), one
// without the window. Only the configure step runs here; what a tree would build is read from
// its build files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/text_files.h"

namespace {

using quorvel_test::Quoted;
using quorvel_test::ReadAll;

struct FirstTree {
    const char* madeBy;
    std::vector<const char*> configures;  // the switches of each configure before make build
};

void PrintTo(const FirstTree& tree, std::ostream* out) {
    *out << tree.madeBy;
}

class MakeBuildTest : public ::testing::TestWithParam<FirstTree> {
  protected:
    // Runs a shell command in the source folder; its exit code, its output in *out.
    int Run(const std::string& command, std::string* out) const {
        const std::string log = (dir_.path() / "log.txt").string();
        const int status = std::system(
            ("cd " + Quoted(QUORVEL_SOURCE_DIR) + " && " + command + " > " + Quoted(log) + " 2>&1")
                .c_str());
        *out = ReadAll(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    quorvel_test::ScratchDir dir_;
};

TEST_P(MakeBuildTest, ItsConfigureStepTurnsOnTheTestsAndTheBenchmarks) {
    const std::string tree = (dir_.path() / "tree").string();
    std::string out;
    for (const char* switches : GetParam().configures) {
        ASSERT_EQ(Run("cmake --preset default -B " + Quoted(tree) + " " + switches, &out), 0)
            << out;
    }
    ASSERT_EQ(Run("make configure BUILD_DIR=" + Quoted(tree), &out), 0) << out;
    ASSERT_EQ(Run("ninja -C " + Quoted(tree) + " -t targets all", &out), 0) << out;
    // The runner, its tests and the window's, and the benchmark docs/figures.md names last.
    for (const char* target : {"quorvel-sim:", "tests/runner_tests:", "tests/window_tests:",
                               "bench/navigation_key_map_bench:", "bench/startup_bench:"}) {
        EXPECT_THAT(out, ::testing::HasSubstr(std::string("\n") + target)) << target;
    }
}

INSTANTIATE_TEST_SUITE_P(WhateverMadeTheTree, MakeBuildTest,
                         ::testing::Values(FirstTree{"make demo", {"-DBUILD_TESTING=OFF"}},
                                           // The benchmarks' switch was cached off with the tests'.
                                           FirstTree{"tests on alone",
                                                     {"-DBUILD_TESTING=OFF", "-DBUILD_TESTING=ON"}},
                                           FirstTree{"no window", {"-DQUORVEL_WINDOW=OFF"}}),
                         [](const ::testing::TestParamInfo<FirstTree>& info) {
                             std::string name;
                             for (const char* c = info.param.madeBy; *c != 0; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
