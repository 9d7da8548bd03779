// The runner's command line: every option, and the arguments it refuses with a message that
// shows a bad value escaped and cut short.
#include "tools/quorvel_sim/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/device/profile.h"

namespace runner {
namespace {

using ::testing::HasSubstr;

TEST(OptionsTest, EveryOption) {
    std::string error;
    std::optional<Options> options =
        ParseOptions({"--device", "176x220", "--state", "s", "--script", "-", "--transcript",
                      "t.jsonl", "--timeout", "7", "--real-time", "--schedule-seed",
                      "18446744073709551615", "--window", "--scale", "1", "--record", "r.txt"},
                     &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->device, "176x220");
    EXPECT_EQ(options->stateDir, "s");
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->transcript, "t.jsonl");
    EXPECT_EQ(options->timeoutSeconds, 7);
    EXPECT_TRUE(options->realTime);
    EXPECT_EQ(options->scheduleSeed, 18446744073709551615u);
    EXPECT_TRUE(options->window);
    EXPECT_EQ(options->scale, 1);
    EXPECT_EQ(options->record, "r.txt");
    EXPECT_FALSE(options->help);

    options = ParseOptions({}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->device, "qvga");
    EXPECT_EQ(options->script, "");
    EXPECT_EQ(options->timeoutSeconds, 30);
    EXPECT_FALSE(options->realTime);
    EXPECT_FALSE(options->scheduleSeed.has_value());
    EXPECT_EQ(options->scale, 0) << "the largest that fits";
    EXPECT_EQ(options->record, "");
    EXPECT_FALSE(options->tell);
    EXPECT_TRUE(options->TellsStory());
    // Told in words rather than the story.
    options = ParseOptions({"--tell", "--script", "keys.txt"}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_TRUE(options->tell);
    EXPECT_FALSE(options->TellsStory());
    // The "=" form of each option that takes a value, as many programs take it.
    options =
        ParseOptions({"--device=176x220", "--state=s", "--script=-", "--transcript=t=1",
                      "--timeout=7", "--schedule-seed=3", "--window", "--scale=2", "--record=r=1"},
                     &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->device, "176x220");
    EXPECT_EQ(options->stateDir, "s");
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->transcript, "t=1") << "split at the first '='";
    EXPECT_EQ(options->timeoutSeconds, 7);
    EXPECT_EQ(options->scheduleSeed, 3u);
    EXPECT_EQ(options->scale, 2);
    EXPECT_EQ(options->record, "r=1");
    // A value is taken as it stands, even one that looks like an option of the "=" form.
    options = ParseOptions({"--script", "--device=vga"}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->script, "--device=vga");
    EXPECT_EQ(options->device, "qvga");

    options = ParseOptions({"--help", "-h"}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->help);
}

// Each phone the device has is taken by name, and the help names each.
TEST(OptionsTest, EveryPhoneByName) {
    for (const std::string& phone : sim::DeviceProfile::Names()) {
        std::string error;
        std::optional<Options> options = ParseOptions({"--device", phone}, &error);
        ASSERT_TRUE(options.has_value()) << phone << ": " << error;
        EXPECT_EQ(options->device, phone);
        EXPECT_THAT(Usage(), HasSubstr(phone));
    }
}

struct BadArguments {
    std::vector<std::string> args;
    std::string message;  // a part of the error
};

TEST(OptionsTest, BadArgumentsAreRefusedSayingWhy) {
    const BadArguments cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'; --help lists the options"},
        // A script given as a plain argument.
        {{"session.txt"}, "'session.txt' is no option: a script is given with --script FILE"},
        {{"--window=yes"}, "option '--window' takes no value"},
        {{"--device=vga"}, "unknown device 'vga' (qvga, 176x220, 240x240 or 320x240)"},
        {{"--device="}, "'--device' needs a value, not an empty one"},
        {{"--device=qvga", "--device", "qvga"}, "option '--device' given twice"},
        {{"--script"}, "option '--script' needs a value"},
        {{"--device", "vga"}, "unknown device 'vga'"},
        {{"--timeout", "0"}, "from 1 to 99999, not '0'"},
        {{"--timeout", "100000"}, "not '100000'"},
        {{"--timeout", ""}, "'--timeout' needs a value, not an empty one"},
        {{"--schedule-seed", "-1"}, "whole number from 0 to 2^64 - 1, not '-1'"},
        {{"--schedule-seed", "18446744073709551616"}, "not '18446744073709551616'"},
        // An empty value would quietly mean "none given" (the built-in session, standard
        // output, a temporary state).
        {{"--script", ""}, "'--script' needs a value, not an empty one"},
        {{"--state", ""}, "'--state' needs a value, not an empty one"},
        {{"--transcript", ""}, "'--transcript' needs a value, not an empty one"},
        // The last of two would silently win.
        {{"--device", "qvga", "--device", "176x220"}, "option '--device' given twice"},
        {{"--script", "a", "--timeout", "5", "--script", "a"}, "option '--script' given twice"},
        {{"--device", std::string("qv\0ga", 5)}, "unknown device 'qv\\0ga'"},
        {{std::string(10 << 20, '\xAB')}, "'\\xAB\\xAB"},
        {{"--device", std::string(10 << 20, 'v')}, "...' (10485760 bytes)"},
        {{"--window", "--scale", "3"},
         "--scale takes 1 or 2 (window pixels to a device pixel), not '3'"},
        {{"--window", "--scale", "0"}, "not '0'"},
        {{"--window", "--scale", "02"}, "not '02'"},
        {{"--window", "--scale="}, "'--scale' needs a value, not an empty one"},
        {{"--window", "--record", ""}, "'--record' needs a value, not an empty one"},
        // The built-in session is the story's to tell; the window's, the person's to see.
        {{"--tell"}, "--tell tells a script's run in words: it goes with --script FILE"},
        {{"--tell", "--script", "s.txt", "--window"}, "and no --window"},
        // Without the window they would do nothing.
        {{"--scale", "2"}, "--scale sizes the window: it goes with --window"},
        {{"--record", "r.txt", "--script", "s.txt"},
         "--record writes down a session in the window: it goes with --window"},
    };
    for (const BadArguments& bad : cases) {
        SCOPED_TRACE(::testing::PrintToString(bad.args).substr(0, 100));
        std::string error;
        EXPECT_FALSE(ParseOptions(bad.args, &error).has_value());
        EXPECT_THAT(error, HasSubstr(bad.message));
        // One line, with the hint once, as the runner prints it.
        EXPECT_TRUE(error.ends_with("; --help lists the options")) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_LT(error.size(), 300u) << "a token is shown cut short";
    }
}

TEST(OptionsTest, StorageDelayIsTheMillisecondsOfEachRead) {
    std::string error;
    std::optional<Options> options = ParseOptions({}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->storageDelayMs, 0u) << "the phone's own speed";
    options = ParseOptions({"--storage-delay=600000"}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->storageDelayMs, 600000u);
    for (const char* bad : {"600001", "-5", "1.5", "ten", "99999999999"}) {
        EXPECT_FALSE(ParseOptions({"--storage-delay", bad}, &error).has_value()) << bad;
        EXPECT_THAT(error, HasSubstr("--storage-delay takes a whole number of milliseconds"));
    }
}

}  // namespace
}  // namespace runner
