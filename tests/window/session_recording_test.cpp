// What --record writes: the session's steps with the device time run between them as waits,
// runs joined only where the device was idle in between, and the head of the file.
#include "tools/quorvel_sim/window/session_recording.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/text/keypad_names.h"
#include "tools/quorvel_sim/recording_head.h"
#include "tools/quorvel_sim/script.h"

namespace runner::window {
namespace {

namespace keypad = sim::keypad;

class SessionRecordingTest : public ::testing::Test {
  protected:
    std::vector<std::string> lines_;
    SessionRecording recording_{[this](const std::string& line) {
        lines_.push_back(line);
        return true;
    }};
};

TEST_F(SessionRecordingTest, RunsJoinWhereTheDeviceWasIdleBetween) {
    EXPECT_FALSE(recording_.Joins()) << "nothing to join to yet";
    recording_.Ran(40, false);
    EXPECT_TRUE(recording_.Joins());
    recording_.Ran(33, true);
    recording_.Ran(34, false);  // busy between: a wait of its own
    recording_.Ran(33, true);
    recording_.Pressed('5', false);
    EXPECT_FALSE(recording_.Joins()) << "a step ends the wait";
    recording_.Pressed('5', true);  // at the same device time: no wait between
    recording_.Ran(100, true);      // idle or not, nothing before it to join
    recording_.Released('5');
    recording_.Shot("quorvel-screen-1.png");
    recording_.Pressed(keypad::kSoft1, false);
    recording_.Released(keypad::kSoft1);
    recording_.Ran(12, false);
    recording_.End();
    const std::vector<std::string> expected = {"wait 73",
                                               "wait 67",
                                               "press 5",
                                               "press 5  # repeat",
                                               "wait 100",
                                               "release 5",
                                               "shot quorvel-screen-1.png",
                                               "press SOFT1",
                                               "release SOFT1",
                                               "wait 12"};
    EXPECT_EQ(lines_, expected);
}

// The shell's tasks the window asks for are steps of their own, which a script takes.
TEST_F(SessionRecordingTest, EndAndLowMemoryAreScriptSteps) {
    recording_.Ran(40, true);
    recording_.Closed("IExplore");
    recording_.Ran(10, true);
    recording_.LowMemory();
    recording_.End();
    EXPECT_EQ(lines_,
              (std::vector<std::string>{"wait 40", "close IExplore", "wait 10", "low-memory"}));
    std::string script;
    for (const std::string& line : lines_) script += line + "\n";
    std::istringstream input(script);
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = ParseScript(input, &error);
    ASSERT_TRUE(steps.has_value()) << error.message;
    EXPECT_EQ(steps->at(1).kind, StepKind::Close);
    EXPECT_EQ(steps->at(3).kind, StepKind::LowMemory);
}

TEST_F(SessionRecordingTest, NoWaitLongerThanAScriptTakes) {
    recording_.Ran(kLongestWaitMs - 10, false);
    recording_.Ran(10, true);
    recording_.Ran(1, true);  // one more would be too long: split where the runs met
    recording_.End();
    recording_.End();  // nothing more to write
    EXPECT_EQ(lines_,
              (std::vector<std::string>{"wait " + std::to_string(kLongestWaitMs), "wait 1"}));
}

TEST(SessionRecordingFailureTest, NothingMoreAfterALineIsLost) {
    int offered = 0;
    SessionRecording recording([&](const std::string&) {
        ++offered;
        return false;
    });
    recording.Ran(5, false);
    EXPECT_FALSE(recording.Failed());
    recording.Pressed('1', false);  // the wait before it fails
    EXPECT_TRUE(recording.Failed());
    recording.Released('1');
    recording.End();
    EXPECT_EQ(offered, 1);
}

// The head says what the file is and how to run it again, and holds the script as it was
// read: a byte order mark left out (no longer at the file's start there), a last line without
// its end given one.
TEST(RecordingHeadTest, WhatItIsAndTheScriptBefore) {
    Options options;
    options.device = "176x220";
    const std::string header =
        "# Keypad script recorded by quorvel-sim --record from a session in its window on the "
        "176x220 phone; run it again with: quorvel-sim --device 176x220";
    EXPECT_EQ(RecordingHead(options, ""), header + " --script FILE\n");
    options.scheduleSeed = 7;
    EXPECT_EQ(RecordingHead(options, ""), header + " --schedule-seed 7 --script FILE\n");
    // A slow card makes the run what it is too.
    options.storageDelayMs = 250;
    EXPECT_EQ(RecordingHead(options, ""),
              header + " --schedule-seed 7 --storage-delay 250 --script FILE\n");

    options.scheduleSeed.reset();
    options.storageDelayMs = 0;
    options.script = "keys.txt";
    struct Case {
        std::string text;
        std::string copied;
    };
    const Case cases[] = {
        {"idle\ntap 5\n", "idle\ntap 5\n"},
        {"\xEF\xBB\xBFidle\r\ntap 5", "idle\r\ntap 5\n"},
        {"idle\rtap 5\r", "idle\rtap 5\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string head = RecordingHead(options, c.text);
        EXPECT_EQ(head, header + " --script FILE\n# The script keys.txt the session began with:\n" +
                            c.copied + "# The session in the window:\n");
        // As a script, the head is the script's steps, and the session's follow on a line of
        // their own.
        std::istringstream given(c.text);
        std::istringstream recorded(head + "idle\n");
        ScriptError error;
        std::optional<std::vector<ScriptStep>> steps = ParseScript(given, &error);
        std::optional<std::vector<ScriptStep>> again = ParseScript(recorded, &error);
        ASSERT_TRUE(steps && again) << error.line << ": " << error.message;
        ASSERT_EQ(again->size(), steps->size() + 1);
        for (std::size_t i = 0; i < steps->size(); ++i) {
            EXPECT_EQ((*again)[i].kind, (*steps)[i].kind);
            EXPECT_EQ((*again)[i].vk, (*steps)[i].vk);
        }
    }
}

}  // namespace
}  // namespace runner::window
