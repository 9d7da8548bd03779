// The runner's keypad scripts: every step kind, comments and blank lines, and bad lines that
// are errors naming their line.
#include "tools/quorvel_sim/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "tools/quorvel_sim/key_names.h"

namespace runner {
namespace {

using ::testing::HasSubstr;

std::optional<std::vector<ScriptStep>> Parse(const std::string& text, ScriptError* error) {
    std::istringstream input(text);
    return ParseScript(input, error);
}

TEST(ScriptTest, EveryStepKindWithItsLineNumber) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse(
        "# a session\n"
        "press 1\n"
        "\n"
        "   release 1\n"
        "\ttap SOFT1\n"
        "wait 250\n"
        "  # indented comment\n"
        "idle\n"
        "start\r\n"
        "shot out/screen.png\n"
        "wait 0\n"
        "tap   STAR  \n",
        &error);
    ASSERT_TRUE(steps.has_value()) << error.line << ": " << error.message;
    ASSERT_EQ(steps->size(), 9u);
    const std::vector<ScriptStep>& s = *steps;
    EXPECT_EQ(s[0].kind, StepKind::Press);
    EXPECT_EQ(s[0].vk, '1');
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].kind, StepKind::Release);
    EXPECT_EQ(s[1].vk, '1');
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[2].kind, StepKind::Tap);
    EXPECT_EQ(s[2].vk, 0x70);
    EXPECT_EQ(s[2].line, 5);
    EXPECT_EQ(s[3].kind, StepKind::Wait);
    EXPECT_EQ(s[3].milliseconds, 250u);
    EXPECT_EQ(s[3].line, 6);
    EXPECT_EQ(s[4].kind, StepKind::Idle);
    EXPECT_EQ(s[4].line, 8);
    EXPECT_EQ(s[5].kind, StepKind::Start);
    EXPECT_EQ(s[5].line, 9);
    EXPECT_EQ(s[6].kind, StepKind::Shot);
    EXPECT_EQ(s[6].path, "out/screen.png");
    EXPECT_EQ(s[6].line, 10);
    EXPECT_EQ(s[7].kind, StepKind::Wait);
    EXPECT_EQ(s[7].milliseconds, 0u);
    EXPECT_EQ(s[8].kind, StepKind::Tap);
    EXPECT_EQ(s[8].vk, 0x77);
    EXPECT_EQ(s[8].line, 12);
}

TEST(ScriptTest, OnlyCommentsAndBlankLinesMakeAnEmptyScript) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse("# nothing\n\n   \n\t# at all\n", &error);
    ASSERT_TRUE(steps.has_value());
    EXPECT_TRUE(steps->empty());
    steps = Parse("", &error);
    ASSERT_TRUE(steps.has_value());
    EXPECT_TRUE(steps->empty());
}

TEST(ScriptTest, KeyNamesAreTheKeypadsVirtualKeys) {
    const std::pair<const char*, std::uint8_t> keys[] = {
        {"0", 0x30},     {"5", 0x35},       {"9", 0x39},     {"STAR", 0x77},
        {"POUND", 0x78}, {"UP", 0x26},      {"DOWN", 0x28},  {"LEFT", 0x25},
        {"RIGHT", 0x27}, {"ACTION", 0x0D},  {"SOFT1", 0x70}, {"SOFT2", 0x71},
        {"VOLUP", 0x75}, {"VOLDOWN", 0x76}, {"HOME", 0x5B},  {"BACK", 0x1B},
    };
    for (const auto& [name, vk] : keys) {
        EXPECT_EQ(KeyByName(name), std::optional<std::uint8_t>(vk)) << name;
        ScriptError error;
        std::optional<std::vector<ScriptStep>> steps =
            Parse(std::string("tap ") + name + "\n", &error);
        ASSERT_TRUE(steps.has_value()) << name << ": " << error.message;
        EXPECT_EQ(steps->at(0).vk, vk) << name;
    }
    for (const char* name : {"10", "A", "star", "Soft1", "F1", "", "VOLUME"}) {
        EXPECT_EQ(KeyByName(name), std::nullopt) << name;
    }
}

struct BadLine {
    const char* line;
    const char* message;  // a part of the error message
};

void PrintTo(const BadLine& bad, std::ostream* out) {
    *out << "'" << bad.line << "'";
}

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, IsAnErrorNamingItsLine) {
    // The bad line is line 4, after a step, a comment and a blank line; a later bad line
    // does not matter.
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps =
        Parse(std::string("idle\n# comment\n\n") + GetParam().line + "\njump\n", &error);
    EXPECT_FALSE(steps.has_value());
    EXPECT_EQ(error.line, 4);
    EXPECT_THAT(error.message, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    ::testing::Values(
        BadLine{"jump 5", "unknown step 'jump'"}, BadLine{"Tap 5", "unknown step"},
        BadLine{"tap FIVE", "unknown key 'FIVE'"}, BadLine{"press soft1", "unknown key 'soft1'"},
        BadLine{"tap", "takes one key name"}, BadLine{"release 5 6", "takes one key name"},
        BadLine{"idle now", "takes no arguments"}, BadLine{"start 2", "takes no arguments"},
        BadLine{"wait", "takes a time in milliseconds"},
        BadLine{"wait 10 20", "takes a time in milliseconds"},
        BadLine{"wait 1.5", "not a time in milliseconds"},
        BadLine{"wait -1", "not a time in milliseconds"},
        BadLine{"wait 10ms", "not a time in milliseconds"},
        BadLine{"wait 600001", "not a time in milliseconds"},
        BadLine{"wait 99999999999", "not a time in milliseconds"},
        BadLine{"shot", "one file name ending in .png"},
        BadLine{"shot screen.jpg", "ending in .png"}, BadLine{"shot .png", "ending in .png"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ScriptTest, LongestWaitIsTenMinutes) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse("wait 600000\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.message;
    EXPECT_EQ(steps->at(0).milliseconds, 600000u);
}

}  // namespace
}  // namespace runner
