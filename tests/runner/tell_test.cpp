// quorvel-sim --tell: a user's own script told part by part, as the story is. The README's
// script without its `idle` lines (every tap lands before the hook is in) and with them, a
// step that fails, and the transcript beside the words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "support/sim_run.h"
#include "support/text_files.h"

namespace {

using quorvel_test::Quoted;
using quorvel_test::ReadAll;
using ::testing::HasSubstr;
using ::testing::Not;

using quorvel_test::SimRun;

class TellTest : public ::testing::Test {
  protected:
    // Runs quorvel-sim --tell on `script` (as keys.txt) in the scratch folder.
    SimRun Tell(const std::string& script, const std::string& more = "") const {
        std::ofstream(dir_.path() / "keys.txt") << script;
        return quorvel_test::RunSimIn(dir_.path(), "--tell --script keys.txt " + more);
    }

    // The README's example script, with or without its `idle` lines.
    static std::string ReadmeScript(bool withIdle) {
        const std::string readme = ReadAll(std::filesystem::path(QUORVEL_SOURCE_DIR) / "README.md");
        std::istringstream lines(readme.substr(readme.find("<!-- example-script -->\n") + 24));
        std::string script;
        for (std::string line; std::getline(lines, line) && line.starts_with("    ");) {
            if (withIdle || line != "    idle") script += line.substr(4) + "\n";
        }
        return script;
    }

    quorvel_test::ScratchDir dir_;
};

void ExpectTerminalText(const std::string& out) {
    EXPECT_THAT(out, Not(HasSubstr("{\"t\":"))) << "no raw JSON";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(TellTest, TheReadmesScriptWithoutIdleIsToldWhereItsKeysWent) {
    const std::string script = ReadmeScript(false);
    ASSERT_THAT(script, HasSubstr("tap SOFT1"));
    const SimRun run = Tell(script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectTerminalText(run.out);
    for (const char* told : {
             "keys.txt:1  tap SOFT1   # Enable",
             "(the end of the script: the phone runs until it is idle)",
             "A popup shows \"Quorvel activated!\"",
             "The soft-key bar received SOFT1.",
             "Quorvel's main window received 8, VOLUP, 8.",
             // Wrapped for a terminal.
             "8, VOLUP, 8 came before Quorvel's hook went in (once its popup had closed),\n"
             "     so they reached Quorvel itself, not the browser",
         }) {
        EXPECT_THAT(run.out, HasSubstr(told));
    }
    EXPECT_THAT(run.out, Not(HasSubstr("The browser received")));
}

TEST_F(TellTest, TheReadmesScriptWithIdleIsToldPartByPart) {
    const SimRun run = Tell(ReadmeScript(true), "--transcript t.jsonl");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectTerminalText(run.out);
    // Each part: its lines, then what happened as the phone ran them.
    EXPECT_THAT(run.out, HasSubstr("keys.txt:4  tap 8       # pound, then page down\n"
                                   "keys.txt:5  idle\n"
                                   "   Pressed 8.\n"
                                   "   The browser received 8 as POUND, PAGE DOWN.\n"));
    EXPECT_THAT(run.out, HasSubstr("Quorvel's hook took the press of VOLUP: no window got it."));
    EXPECT_THAT(run.out, HasSubstr("The browser received 8 itself."));
    EXPECT_THAT(run.out, Not(HasSubstr("came before Quorvel's hook")));
    // The transcript goes to its file only.
    EXPECT_THAT(ReadAll(dir_.path() / "t.jsonl"), HasSubstr("\"event\":\"key-consumed\""));
}

// A tap once the popup is on screen goes to the popup.
TEST_F(TellTest, ATapWhileThePopupShowsIsToldToReachIt) {
    const SimRun run = Tell("idle\ntap SOFT1\npopup\ntap 8\nidle\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("   The popup received 8.\n"
                                   "   8 came before Quorvel's hook went in (once its popup had "
                                   "closed), so it\n"));
}

TEST_F(TellTest, AFailedStepEndsTheTellingAtItsPart) {
    const SimRun run = Tell("idle\ntap 5\npopup\ntap 8\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("keys.txt:3: no popup came on screen"));
    EXPECT_THAT(run.out, HasSubstr("keys.txt:2  tap 5\nkeys.txt:3  popup\n"
                                   "(this step failed, which ends the run: see the message)\n"
                                   "   Pressed 5.\n"
                                   "   Quorvel's main window received 5.\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("keys.txt:4")));
}

}  // namespace
