// The saved click sound when the user changes the sound while the program holds it silenced:
// the next save reads the value, and only the program's own silence is not taken as the user's.
#include <gtest/gtest.h>

#include <optional>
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

// The program's click-sound steps run in a device process of its image, as Enable and Exit run
// them; the registry is changed between them as the user would change it.
class KeyClickSoundResaveTest : public ::testing::Test {
  protected:
    static void Enable() {
        SaveKeyClickSound();
        SetKeyClickSound(1);
    }
    void Run(void (*steps)()) {
        quorvel_test::RunInProgram(driver, [steps] { steps(); });
    }
    void SetSound(const std::u16string& sound) {
        ASSERT_TRUE(driver.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", sound));
    }
    std::optional<sim::RegistryValue> Sound() const {
        return driver.GetRegistryValue(kRootCurrentUser, kKeypress, u"Script");
    }
    static sim::RegistryValue Text(const std::u16string& text) {
        return sim::RegistryValue{REG_SZ, TextBytes(text)};
    }

    quorvel_test::ScratchDir state;
    sim::Driver driver{sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()}};
};

TEST_F(KeyClickSoundResaveTest, SoundChosenWhileSilencedIsSavedByTheNextEnable) {
    SetSound(u"*default*");
    Run(Enable);
    // The user picks another sound while the program runs with the click silenced.
    SetSound(u"*chime*");
    Run([] {
        Enable();             // a second Enable
        SetKeyClickSound(0);  // Exit
    });
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*chime*");
    EXPECT_EQ(Sound(), Text(u"*chime*"));
}

// The user removes the sound while the program holds it silenced: the next save finds none, and
// the copy made before is still what Exit puts back.
TEST_F(KeyClickSoundResaveTest, SoundRemovedWhileSilencedKeepsTheEarlierCopy) {
    SetSound(u"*default*");
    Run(Enable);
    ASSERT_TRUE(driver.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    Run([] {
        Enable();             // a second Enable
        SetKeyClickSound(0);  // Exit
    });
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    EXPECT_EQ(Sound(), Text(u"*default*"));
}

// A sound too long for the copy is left alone; once the user removes it, there is no sound to
// lose, and the next Enable silences the click as for a user who never had one.
TEST_F(KeyClickSoundResaveTest, ASoundLeftAloneThenRemovedIsSilencedByTheNextEnable) {
    const std::u16string tooLong(60, u'x');
    SetSound(tooLong);
    Run(Enable);
    ASSERT_EQ(Sound(), Text(tooLong));
    ASSERT_TRUE(driver.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    Run(Enable);
    EXPECT_EQ(Sound(), Text(u""));
}

}  // namespace
