// The saved click sound when the user changes the sound while the program holds it silenced:
// the next save reads the value, and only the program's own silence is not taken as the user's.
#include <gtest/gtest.h>

#include <string>

#include "settings/key_click_sound.h"
#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "support/in_program.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

namespace {

using quorvel_test::TextBytes;
using sim::kRootCurrentUser;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

TEST(KeyClickSoundResaveTest, SoundChosenWhileSilencedIsSavedByTheNextEnable) {
    quorvel_test::ScratchDir state;
    sim::Driver driver{sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()}};
    ASSERT_TRUE(driver.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u"*default*"));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // Enable
        SetKeyClickSound(1);
    });
    // The user picks another sound while the program runs with the click silenced.
    ASSERT_TRUE(driver.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u"*chime*"));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // a second Enable
        SetKeyClickSound(1);
        SetKeyClickSound(0);  // Exit
    });
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*chime*");
    EXPECT_EQ(driver.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, TextBytes(u"*chime*")}));
}

// The user removes the sound while the program holds it silenced: the next save finds none, and
// the copy made before is still what Exit puts back.
TEST(KeyClickSoundResaveTest, SoundRemovedWhileSilencedKeepsTheEarlierCopy) {
    quorvel_test::ScratchDir state;
    sim::Driver driver{sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()}};
    ASSERT_TRUE(driver.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u"*default*"));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // Enable
        SetKeyClickSound(1);
    });
    ASSERT_TRUE(driver.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // a second Enable
        SetKeyClickSound(1);
        SetKeyClickSound(0);  // Exit
    });
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    EXPECT_EQ(driver.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, TextBytes(u"*default*")}));
}

// A sound too long for the copy is left alone; once the user removes it, there is no sound to
// lose, and the next Enable silences the click as for a user who never had one.
TEST(KeyClickSoundResaveTest, ASoundLeftAloneThenRemovedIsSilencedByTheNextEnable) {
    quorvel_test::ScratchDir state;
    sim::Driver driver{sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()}};
    const std::u16string tooLong(60, u'x');
    ASSERT_TRUE(driver.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", tooLong));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // Enable
        SetKeyClickSound(1);
    });
    ASSERT_EQ(driver.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, TextBytes(tooLong)}));
    ASSERT_TRUE(driver.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    quorvel_test::RunInProgram(driver, [] {
        SaveKeyClickSound();  // a second Enable
        SetKeyClickSound(1);
    });
    EXPECT_EQ(driver.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script"),
              (sim::RegistryValue{REG_SZ, TextBytes(u"")}));
}

}  // namespace
