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

#include "sim/text/keypad_names.h"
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
        {"0", 0x30},     {"5", 0x35},     {"9", 0x39},     {"STAR", 0x77},    {"POUND", 0x78},
        {"UP", 0x26},    {"DOWN", 0x28},  {"LEFT", 0x25},  {"RIGHT", 0x27},   {"ACTION", 0x0D},
        {"SOFT1", 0x70}, {"SOFT2", 0x71}, {"VOLUP", 0x75}, {"VOLDOWN", 0x76}, {"HOME", 0x5B},
        {"BACK", 0x1B},  {"TALK", 0x72},
    };
    for (const auto& [name, vk] : keys) {
        EXPECT_EQ(KeyByName(name), std::optional<std::uint8_t>(vk)) << name;
        // The same name is the one transcripts give the key.
        EXPECT_EQ(sim::KeypadKeyName(vk), std::optional<std::string_view>(name)) << name;
        ScriptError error;
        std::optional<std::vector<ScriptStep>> steps =
            Parse(std::string("tap ") + name + "\n", &error);
        ASSERT_TRUE(steps.has_value()) << name << ": " << error.message;
        EXPECT_EQ(steps->at(0).vk, vk) << name;
    }
    for (const char* name : {"10", "A", "star", "Soft1", "F1", "", "VOLUME"}) {
        EXPECT_EQ(KeyByName(name), std::nullopt) << name;
    }
    // Keys that are not on the keypad have no name: page up and down, and every other number.
    for (std::uint32_t vk : {0x21u, 0x22u, 0x41u, 0x130u}) {
        EXPECT_EQ(sim::KeypadKeyName(vk), std::nullopt) << vk;
    }
}

// The message for a name the keypad lacks lists every key a script may name (it once left out
// TALK).
TEST(ScriptTest, UnknownKeyListsEveryKey) {
    ScriptError error;
    ASSERT_FALSE(Parse("tap FIVE\n", &error).has_value());
    const std::size_t open = error.message.find(" (");
    ASSERT_NE(open, std::string::npos) << error.message;
    std::vector<std::string> listed;
    std::istringstream list(error.message.substr(open + 2));
    for (std::string name; std::getline(list, name, ',');) {
        if (name.starts_with(" ")) name.erase(0, 1);
        if (name.ends_with(")")) name.pop_back();
        listed.push_back(name);
    }
    std::vector<std::string> expected = {"0-9"};
    for (const sim::KeypadKey& key : sim::kKeypadKeys) {
        if (key.name.size() > 1) expected.emplace_back(key.name);  // the digits are "0-9"
    }
    EXPECT_EQ(listed, expected);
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
        BadLine{"shot screen.jpg", "ending in .png"}, BadLine{"shot .png", "ending in .png"},
        BadLine{"popup now", "takes no arguments"}, BadLine{"notify 242", "takes no arguments"},
        BadLine{"reg HKEY_CURRENT_USER\\A Script", "a key, a value name, a type and the data"},
        BadLine{"reg HKCU\\A Script REG_SZ x", "begins with its root"},
        BadLine{"reg HKEY_CURRENT_USER Script REG_SZ x", "below its root"},
        BadLine{"reg HKEY_CURRENT_USER\\\\ Script REG_SZ x", "below its root"},
        BadLine{"reg HKEY_CURRENT_USER\\A Script REG_BINARY 00", "unknown registry type"},
        BadLine{"reg HKEY_CURRENT_USER\\A Script REG_DWORD", "REG_DWORD takes a number"},
        BadLine{"reg HKEY_CURRENT_USER\\A Script REG_DWORD 4294967296", "REG_DWORD takes"},
        BadLine{"reg HKEY_CURRENT_USER\\A Script REG_DWORD 1 2", "REG_DWORD takes"},
        BadLine{"reg-delete", "takes a key"},
        BadLine{"reg-delete HKEY_USERS\\A B C", "takes a key"},
        BadLine{"work-area 0 27 240", "the left, top, right and bottom edges"},
        BadLine{"work-area 0 27 240 -1", "not a screen position"},
        BadLine{"work-area 240 27 0 293", "right edge beyond its left"},
        BadLine{"post HelloApp 273 40001", "a window class, a message number, wParam and lParam"},
        BadLine{"post HelloApp WM_COMMAND 40001 0", "takes numbers"}),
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

// The steps that prepare the device or wait for it, with what they carry.
TEST(ScriptTest, RegistryNotifyWorkAreaPostAndPopupSteps) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse(
        "reg HKEY_CURRENT_USER\\ControlPanel\\Sounds\\Keypress Script REG_SZ  a b # c  \n"
        "reg HKEY_LOCAL_MACHINE\\Q Empty REG_EXPAND_SZ\n"
        "reg HKEY_CURRENT_USER\\Q Word REG_DWORD 0x1F\n"
        "reg-delete HKEY_CURRENT_USER\\Q Word\n"
        "reg-delete HKEY_CURRENT_USER\\Q\n"
        "notify\n"
        "work-area 0 27 239 293\n"
        "post HelloApp 273 0x19C41 0\n"
        "popup\n",
        &error);
    ASSERT_TRUE(steps.has_value()) << error.line << ": " << error.message;
    ASSERT_EQ(steps->size(), 9u);
    const std::vector<ScriptStep>& s = *steps;
    EXPECT_EQ(s[0].kind, StepKind::Reg);
    EXPECT_EQ(s[0].registry.root, 0x80000001u);
    EXPECT_EQ(s[0].registry.key, "ControlPanel\\Sounds\\Keypress");
    EXPECT_EQ(s[0].registry.name, "Script");
    EXPECT_EQ(s[0].registry.type, 1u);
    // The data is the rest of the line, a '#' in it too; UTF-16 with its terminator.
    const std::string data = "a b # c";
    std::vector<std::uint8_t> bytes;
    for (char c : data) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
    bytes.insert(bytes.end(), {0, 0});
    EXPECT_EQ(s[0].registry.data, bytes);
    EXPECT_EQ(s[1].registry.root, 0x80000002u);
    EXPECT_EQ(s[1].registry.type, 2u);
    EXPECT_EQ(s[1].registry.data, (std::vector<std::uint8_t>{0, 0})) << "the empty text";
    EXPECT_EQ(s[2].registry.type, 4u);
    EXPECT_EQ(s[2].registry.data, (std::vector<std::uint8_t>{0x1F, 0, 0, 0}));
    EXPECT_EQ(s[3].kind, StepKind::RegDelete);
    EXPECT_EQ(s[3].registry.name, "Word");
    EXPECT_EQ(s[4].kind, StepKind::RegDelete);
    EXPECT_EQ(s[4].registry.key, "Q");
    EXPECT_FALSE(s[4].registry.name.has_value()) << "the key itself";
    EXPECT_EQ(s[5].kind, StepKind::Notify);
    EXPECT_EQ(s[6].kind, StepKind::WorkArea);
    EXPECT_EQ(std::vector<int>(s[6].area, s[6].area + 4), (std::vector<int>{0, 27, 239, 293}));
    EXPECT_EQ(s[7].kind, StepKind::Post);
    EXPECT_EQ(s[7].post.windowClass, "HelloApp");
    EXPECT_EQ(s[7].post.message, 273u);
    EXPECT_EQ(s[7].post.wParam, 0x19C41u);
    EXPECT_EQ(s[8].kind, StepKind::Popup);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(IsSetupStep(s[i]), i <= 6) << i;
    }
}

TEST(ScriptTest, LongestWaitIsTenMinutes) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps = Parse("wait 600000\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.message;
    EXPECT_EQ(steps->at(0).milliseconds, 600000u);
}

// The shell's steps: End for a class, low memory, and a slow card, which prepares the device at
// the top of a script like the registry steps.
TEST(ScriptTest, CloseLowMemoryAndStorageDelaySteps) {
    ScriptError error;
    std::optional<std::vector<ScriptStep>> steps =
        Parse("storage-delay 250\nidle\nclose IExplore\nlow-memory\nstorage-delay 0\n", &error);
    ASSERT_TRUE(steps.has_value()) << error.line << ": " << error.message;
    const std::vector<ScriptStep>& s = *steps;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].kind, StepKind::Storage);
    EXPECT_EQ(s[0].milliseconds, 250u);
    EXPECT_TRUE(IsSetupStep(s[0]));
    EXPECT_EQ(s[2].kind, StepKind::Close);
    EXPECT_EQ(s[2].windowClass, "IExplore");
    EXPECT_FALSE(IsSetupStep(s[2]));
    EXPECT_EQ(s[3].kind, StepKind::LowMemory);
    EXPECT_FALSE(IsSetupStep(s[3]));
    EXPECT_EQ(s[4].milliseconds, 0u) << "a card that is fast again";

    const BadLine bad[] = {
        {"close", "'close' takes a window class"},
        {"close IExplore HelloApp", "'close' takes a window class"},
        {"low-memory now", "'low-memory' takes no arguments"},
        {"storage-delay", "'storage-delay' takes a time in milliseconds"},
        {"storage-delay 1s", "'1s' is not a time in milliseconds"},
        {"storage-delay 600001", "not a time in milliseconds (0 to 600000)"},
    };
    for (const BadLine& line : bad) {
        EXPECT_FALSE(Parse(std::string(line.line) + "\n", &error).has_value()) << line.line;
        EXPECT_EQ(error.line, 1);
        EXPECT_THAT(error.message, HasSubstr(line.message)) << line.line;
    }
}

}  // namespace
}  // namespace runner
