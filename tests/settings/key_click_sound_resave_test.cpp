// The saved click sound when the user changes the sound while the program holds it silenced:
// the next save reads the value, and only the program's own silence is not taken as the user's.
#include <gtest/gtest.h>

#include <atomic>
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

// A sound too long for the copy is left alone; once the user removes it, the next Enable
// leaves it missing too, as for a user who never had one: the phone's own default goes on.
TEST_F(KeyClickSoundResaveTest, ASoundLeftAloneThenRemovedStaysMissing) {
    const std::u16string tooLong(60, u'x');
    SetSound(tooLong);
    Run(Enable);
    ASSERT_EQ(Sound(), Text(tooLong));
    ASSERT_TRUE(driver.DeleteRegistryValue(kRootCurrentUser, kKeypress, u"Script"));
    Run([] {
        Enable();
        SetKeyClickSound(0);  // Exit
    });
    EXPECT_EQ(Sound(), std::nullopt);
}

// A second Enable's save comes while a toggle's silence is being written (the toggle's thread
// waits in the write's last step): it finds the program's own silence, however early, and keeps
// the user's sound for Exit.
TEST_F(KeyClickSoundResaveTest, ASaveDuringASilenceBeingWrittenKeepsTheUsersSound) {
    SetSound(u"*default*");
    static std::atomic<bool> silenced{false};
    quorvel_test::RunInProgram(driver, [this] {
        SaveKeyClickSound();
        // The silence's key is closed late: its value is written by then.
        driver.InjectFault(sim::FaultSpec{"RegCloseKey", 0, 0, 1, 0, 300});
        CloseHandle(CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                SetKeyClickSound(1);
                silenced = true;
                return 0;
            },
            nullptr, 0, nullptr));
        Sleep(100);
        SaveKeyClickSound();
        while (!silenced) Sleep(1);
        SetKeyClickSound(0);
    });
    EXPECT_EQ(std::u16string(savedKeyClickScript), u"*default*");
    EXPECT_EQ(Sound(), Text(u"*default*"));
}

}  // namespace
