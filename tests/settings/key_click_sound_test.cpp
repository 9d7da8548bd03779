#include "settings/key_click_sound.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/text/event_names.h"
#include "support/in_program.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

namespace {

using quorvel_test::TextBytes;
using sim::kRootCurrentUser;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

// One program process after another shares the program's globals, as the Enable and Exit
// commands and the toggle thread of one run do.
class KeyClickSoundTest : public ::testing::Test {
  protected:
    void Seed(std::u16string_view text) {
        ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", text));
    }
    void Save() {
        quorvel_test::RunInProgram(driver_, [] { SaveKeyClickSound(); });
    }
    void Silence() {
        quorvel_test::RunInProgram(driver_, [] { SetKeyClickSound(1); });
    }
    void Restore() {
        quorvel_test::RunInProgram(driver_, [] { SetKeyClickSound(0); });
    }
    std::optional<sim::RegistryValue> Script() const {
        return driver_.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script");
    }
    // The texts written to the value, in order.
    std::vector<std::string> Writes() const {
        std::vector<std::string> texts;
        for (const sim::DeviceEvent& event : driver_.Events(sim::events::kRegistryWrite)) {
            EXPECT_EQ(event.Text("root"), "HKEY_CURRENT_USER");
            EXPECT_EQ(event.Text("key"), "ControlPanel\\Sounds\\Keypress");
            EXPECT_EQ(event.Text("value"), "Script");
            EXPECT_EQ(event.Int("type"), REG_SZ);
            texts.push_back(event.Text("data"));
        }
        return texts;
    }

    quorvel_test::ScratchDir state_;
    sim::Driver driver_{sim::DriverOptions{"qvga", state_.path(), sim::QuorvelProgram()}};
};

TEST_F(KeyClickSoundTest, SaveSilenceAndRestoreTheUsersSound) {
    Seed(u"*default*");
    ASSERT_TRUE(driver_.KeyClicksOn());

    Save();
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    EXPECT_TRUE(Writes().empty()) << "a save only reads";

    Silence();
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, {0, 0}})) << "silence is the empty text";
    EXPECT_FALSE(driver_.KeyClicksOn());
    EXPECT_EQ(driver_.SettingsChangeCount(), 2u);

    Restore();
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
    EXPECT_TRUE(driver_.KeyClicksOn());
    EXPECT_EQ(Writes(), (std::vector<std::string>{"", "*default*"}));
    EXPECT_EQ(driver_.SettingsChangeCount(), 4u);
}

TEST_F(KeyClickSoundTest, FortyNineCharactersAreSavedAndRestoredWhole) {
    const std::u16string script(49, u'x');
    Seed(script);
    Save();
    Silence();
    Restore();
    EXPECT_EQ(std::u16string(savedKeyClickScript), script);
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(script)}));
}

TEST_F(KeyClickSoundTest, EmptySoundIsSavedAndRestoredAsTheEmptyText) {
    Seed(u"");  // an earlier run ended without restoring
    Save();
    Silence();
    Restore();
    EXPECT_EQ(Writes(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, {0, 0}}));
}

TEST_F(KeyClickSoundTest, SilencingOrRestoringTwiceWritesTwiceAndKeepsTheSavedText) {
    Seed(u"*default*");
    Save();
    Silence();
    Silence();
    Restore();
    Restore();
    EXPECT_EQ(Writes(), (std::vector<std::string>{"", "", "*default*", "*default*"}));
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
}

// Mended: a restore with nothing saved wrote the empty text over the user's sound.
TEST_F(KeyClickSoundTest, RestoreBeforeAnySaveWritesNothing) {
    Seed(u"*default*");
    Restore();  // Exit before any Enable
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(driver_.SettingsChangeCount(), 0u);
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
    EXPECT_TRUE(driver_.KeyClicksOn());
}

// A sound that is there but could not be read: without a copy, silence would lose it.
TEST_F(KeyClickSoundTest, AfterAFailedFirstSaveNothingIsWritten) {
    Seed(u"*chime*");
    driver_.InjectFault(sim::FaultSpec{"RegQueryValueExW", 0, 0, 1});
    Save();  // the read fails: nothing saved
    Silence();
    Restore();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*chime*")}));
}

// Mended: a second Enable saved the program's own silence, and the user's sound was lost.
TEST_F(KeyClickSoundTest, SaveWhileWeHoldTheSilenceKeepsTheUsersSound) {
    Seed(u"*default*");
    Save();
    Silence();
    Save();  // a second Enable
    Silence();
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    Restore();
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
}

TEST_F(KeyClickSoundTest, SaveAfterASilenceThatFailedReadsTheValueAgain) {
    Seed(u"*default*");
    Save();
    driver_.InjectFault(sim::FaultSpec{"RegSetValueExW", 0, 0, 1});
    Silence();  // fails: the value still holds the user's sound
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
    Seed(u"*chime*");  // which the user then changes
    Save();
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*chime*");
}

// Mended: a later save that failed cleared the saved mark, and the user's sound, still in the
// copy, was never written back.
TEST_F(KeyClickSoundTest, AFailedSaveAfterAGoodOneKeepsTheCopyToRestore) {
    for (const char* failing : {"RegOpenKeyExW", "RegQueryValueExW"}) {
        SCOPED_TRACE(failing);
        Seed(u"*default*");
        Save();
        Silence();
        driver_.InjectFault(sim::FaultSpec{failing, 0, 0, 1});
        Save();  // a second Enable, whose read fails
        Silence();
        Restore();  // volume-up off
        EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
        Silence();  // volume-up on
        Restore();  // Exit
        EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
        EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    }
}

// Sounds that are there but that the copy cannot hold.
struct UnsaveableCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

void PrintTo(const UnsaveableCase& c, std::ostream* out) {
    *out << c.name;
}

// The text's code units alone, as a settings program may store a REG_SZ.
std::vector<std::uint8_t> UnterminatedBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes = TextBytes(text);
    bytes.resize(bytes.size() - 2);
    return bytes;
}

const UnsaveableCase kUnsaveable[] = {
    {"FiftyCharacters", REG_SZ, TextBytes(std::u16string(50, u'f'))},
    // Mended: exactly the copy's 100 bytes, read as 49 characters cut from 50.
    {"FiftyCharactersWithoutTerminator", REG_SZ, UnterminatedBytes(std::u16string(50, u'f'))},
    {"ExpandableText", REG_EXPAND_SZ, TextBytes(u"\\Windows\\%sound%.wav")},
    {"Number", REG_DWORD, {1, 0, 0, 0}},
    {"Bytes", REG_BINARY, std::vector<std::uint8_t>(100, 0x41)},
};

class UnsaveableSoundTest : public KeyClickSoundTest,
                            public ::testing::WithParamInterface<UnsaveableCase> {};

// Mended: such a sound was silenced, and with no copy to put back it was lost for good.
TEST_P(UnsaveableSoundTest, IsNeitherSilencedNorWrittenOver) {
    const UnsaveableCase& c = GetParam();
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKeypress, u"Script", c.type, c.data));
    const bool clicks = driver_.KeyClicksOn();
    Save();  // Enable
    EXPECT_EQ(savedKeyClickScript[49], 0) << "the copy stays a text";
    Silence();
    Restore();  // volume-up off
    Silence();  // and on
    Restore();  // Exit
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(driver_.SettingsChangeCount(), 0u);
    EXPECT_EQ(Script(), (sim::RegistryValue{c.type, c.data}));
    EXPECT_EQ(driver_.KeyClicksOn(), clicks);
}

// The user puts such a sound in place of the program's silence; a second Enable finds it.
TEST_P(UnsaveableSoundTest, ChosenWhileSilencedIsLeftAloneByTheNextEnable) {
    const UnsaveableCase& c = GetParam();
    Seed(u"*default*");
    Save();
    Silence();
    ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, kKeypress, u"Script", c.type, c.data));
    Save();  // a second Enable
    Silence();
    Restore();  // Exit
    EXPECT_EQ(Writes(), std::vector<std::string>{""}) << "only the first Enable's silence";
    EXPECT_EQ(Script(), (sim::RegistryValue{c.type, c.data}));
}

INSTANTIATE_TEST_SUITE_P(Table, UnsaveableSoundTest, ::testing::ValuesIn(kUnsaveable),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing that could be given back: a missing value is not created, one that no read gets
// through to is not silenced; the registry after the run is as before it.
struct UnreadableSound {
    const char* name;
    bool missing;
    sim::FaultSpec fault;
};

class UnreadableSoundTest : public KeyClickSoundTest,
                            public ::testing::WithParamInterface<UnreadableSound> {};

TEST_P(UnreadableSoundTest, IsNeitherSilencedNorWrittenOver) {
    if (GetParam().missing) {
        ASSERT_TRUE(driver_.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    } else {
        Seed(u"*default*");
    }
    const std::optional<sim::RegistryValue> before = Script();
    const bool clicks = driver_.KeyClicksOn();
    if (!GetParam().fault.function.empty()) driver_.InjectFault(GetParam().fault);
    Save();
    Silence();
    Restore();
    driver_.ClearFaults();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Script(), before);
    EXPECT_EQ(driver_.KeyClicksOn(), clicks);
}

const UnreadableSound kUnreadable[] = {
    {"Missing", true, {}},
    {"KeyCannotBeOpened", false, {"RegOpenKeyExW", 0, 0, -1, ERROR_ACCESS_DENIED}},
    {"ValueCannotBeQueried", false, {"RegQueryValueExW", 0, 0, -1, ERROR_ACCESS_DENIED}},
};

INSTANTIATE_TEST_SUITE_P(Table, UnreadableSoundTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyClickSoundTest, FailedWritesAreIgnored) {
    Seed(u"*default*");
    Save();
    driver_.InjectFault(sim::FaultSpec{"RegCreateKeyExW"});
    Silence();
    Restore();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Script(), (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
}

}  // namespace
