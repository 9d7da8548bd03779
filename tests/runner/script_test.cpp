// The runner's keypad scripts: every step kind, comments (also after a step) and blank lines,
// the line ends and byte order mark that editors write, bad lines that are errors naming their
// line, and messages that show a bad token escaped and cut short.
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

TEST(ScriptTest, AHashThatStartsAWordStartsAComment) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps =
        Parse("tap 5 # select\nidle\t#settle\nshot a#b.png #screen\nwait 10#ms\n", &error);
    EXPECT_FALSE(steps.has_value()) << "'10#ms' is one word, not a time and a comment";
    EXPECT_EQ(error.line, 4);
    steps = Parse("tap 5 # select\nidle\t#settle\nshot a#b.png #screen\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.line << ": " << error.message;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ(steps->at(0).vk, '5');
    EXPECT_EQ(steps->at(1).kind, StepKind::Idle);
    EXPECT_EQ(steps->at(2).path, "a#b.png");
}

TEST(ScriptTest, LinesEndWithLfCrLfOrALoneCr) {
    for (const char* text : {"idle\ntap 5\n\ntap 6", "idle\r\ntap 5\r\n\r\ntap 6\r\n",
                             "idle\rtap 5\r\rtap 6\r", "idle\r\ntap 5\r\ntap 6"}) {
        ScriptError error;
        std::optional<std::vector<ScriptStep>> steps = Parse(text, &error);
        ASSERT_TRUE(steps.has_value()) << ::testing::PrintToString(text) << ": " << error.message;
        ASSERT_EQ(steps->size(), 3u) << ::testing::PrintToString(text);
        EXPECT_EQ(steps->at(1).vk, '5');
        EXPECT_EQ(steps->at(2).vk, '6');
        if (std::string(text).find("\r\r") != std::string::npos ||
            std::string(text).find("\n\n") != std::string::npos) {
            EXPECT_EQ(steps->at(2).line, 4) << ::testing::PrintToString(text);
        }
    }
    ScriptError error;
    EXPECT_FALSE(Parse("idle\rwiggle\r", &error).has_value());
    EXPECT_EQ(error.line, 2) << "a lone CR ends line 1";
}

TEST(ScriptTest, AUtf8ByteOrderMarkIsNoPartOfTheFirstStep) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse("\xEF\xBB\xBFidle\ntap 5\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.message;
    EXPECT_EQ(steps->size(), 2u);
    EXPECT_FALSE(Parse("idle\n\xEF\xBB\xBFidle\n", &error).has_value()) << "only at the start";
    EXPECT_EQ(error.line, 2);
}

// Lines that are not text: the message says what the byte is and where, not a token that
// looks right when printed.
TEST(ScriptTest, BytesThatAreNotTextAreNamed) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("tap 5\0\n", 7), "a NUL byte at column 6"},
        {std::string("\0\0\0\0", 4), "a NUL byte at column 1"},
        {"tap\x0B"
         "5\n",
         "a control character '\\x0B' at column 4"},
        {"tap 5\x7F\n", "a control character '\\x7F' at column 6"},
        {std::string("\xFF\xFEi\0d\0", 6), "UTF-16"},
        {std::string("\xFE\xFF\0i\0d", 6), "UTF-16"},
        {std::string(5000, 'x'), "line longer than 1000 characters"},
    };
    for (const auto& [text, message] : cases) {
        ScriptError error;
        EXPECT_FALSE(Parse(text, &error).has_value()) << ::testing::PrintToString(text);
        EXPECT_EQ(error.line, 1) << ::testing::PrintToString(text);
        EXPECT_THAT(error.message, HasSubstr(message)) << ::testing::PrintToString(text);
    }
}

TEST(ScriptTest, AHugeOrBinaryTokenIsShownEscapedAndCutShort) {
    ScriptError error;
    EXPECT_FALSE(Parse("tap " + std::string(900, 'K') + "\n", &error).has_value());
    EXPECT_THAT(error.message,
                HasSubstr("unknown key '" + std::string(40, 'K') + "...' (900 bytes)"));
    EXPECT_LT(error.message.size(), 200u);

    // Found by the script fuzzer: escapes made a file name of binary four times as long.
    EXPECT_FALSE(Parse("shot " + std::string(600, '\xFF') + "\n", &error).has_value());
    EXPECT_THAT(error.message, HasSubstr("not '\\xFF\\xFF"));
    EXPECT_THAT(error.message, HasSubstr("...' (600 bytes)"));
    EXPECT_LT(error.message.size(), 400u);

    EXPECT_FALSE(Parse("press \xC3\xA9\x80\n", &error).has_value());
    EXPECT_THAT(error.message, HasSubstr("unknown key '\\xC3\\xA9\\x80'"));
    EXPECT_FALSE(Parse("\xE2\x80\x8Btap 5\n", &error).has_value());
    EXPECT_THAT(error.message, HasSubstr("unknown step '\\xE2\\x80\\x8Btap'"));
}

TEST(ScriptTest, LongestWaitIsTenMinutes) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse("wait 600000\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.message;
    EXPECT_EQ(steps->at(0).milliseconds, 600000u);
}

}  // namespace
}  // namespace runner
