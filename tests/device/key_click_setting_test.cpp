// The device's keypad click setting: read from the registry at boot and again when the
// settings-change notification 242 reaches the desktop window.
#include <gtest/gtest.h>

#include "platform.h"
#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/registry/registry_store.h"
#include "sim/text/event_names.h"
#include "support/in_program.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

namespace {

using sim::kRootCurrentUser;

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

// Writes "Script" the way a program does, without any notification.
void WriteScript(const WCHAR* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\ControlPanel\\Sounds\\Keypress", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    EXPECT_EQ(RegSetValueExW(key, u"Script", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void Notify(WPARAM wParam) {
    SendMessageW(GetDesktopWindow(), WM_SETTINGCHANGE, wParam, 0);
}

std::vector<std::int64_t> Clicks(const sim::Driver& driver) {
    std::vector<std::int64_t> keys;
    for (const sim::DeviceEvent& event : driver.Events(sim::events::kClick))
        keys.push_back(event.Int("vk"));
    return keys;
}

class KeyClickSettingTest : public ::testing::Test {
  protected:
    quorvel_test::ScratchDir state_;
    sim::Driver driver_{sim::DriverOptions{"qvga", state_.path(), sim::QuorvelProgram()}};
};

TEST_F(KeyClickSettingTest, NotificationTwoFortyTwoMakesTheDesktopReadTheSettingAgain) {
    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u"*default*"));
    ASSERT_TRUE(driver_.KeyClicksOn());

    quorvel_test::RunInProgram(driver_, [] { WriteScript(u""); });
    EXPECT_TRUE(driver_.KeyClicksOn()) << "a write alone changes nothing";
    quorvel_test::RunInProgram(driver_, [] { Notify(0); });
    EXPECT_TRUE(driver_.KeyClicksOn()) << "only 242 asks for the settings";
    quorvel_test::RunInProgram(driver_, [] { Notify(242); });
    EXPECT_FALSE(driver_.KeyClicksOn());

    quorvel_test::RunInProgram(driver_, [] {
        WriteScript(u"*chime*");
        Notify(242);
    });
    EXPECT_TRUE(driver_.KeyClicksOn());

    std::vector<std::int64_t> notified;
    for (const sim::DeviceEvent& event : driver_.Events(sim::events::kSettingsChange)) {
        notified.push_back(event.Int("wparam"));
    }
    EXPECT_EQ(notified, (std::vector<std::int64_t>{0, 242, 242}));
    EXPECT_EQ(driver_.SettingsChangeCount(), 3u);
}

TEST_F(KeyClickSettingTest, OnlyATextThatIsNotEmptyTurnsTheClicksOn) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
        bool on;
    };
    const Case cases[] = {
        {"text", REG_SZ, quorvel_test::TextBytes(u"*default*"), true},
        {"empty text", REG_SZ, quorvel_test::TextBytes(u""), false},
        {"no bytes", REG_SZ, {}, false},
        {"a number", REG_DWORD, quorvel_test::DwordBytes(1), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            driver_.SetRegistryValue(kRootCurrentUser, kKeypress, u"Script", c.type, c.data));
        EXPECT_EQ(driver_.KeyClicksOn(), c.on) << c.name;
    }
}

TEST_F(KeyClickSettingTest, PressesClickOnlyWhileTheSettingIsOn) {
    driver_.Tap('1');
    ASSERT_TRUE(driver_.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Clicks(driver_), std::vector<std::int64_t>{'1'}) << "a fresh phone clicks";

    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u""));
    driver_.Tap('2');
    ASSERT_TRUE(driver_.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Clicks(driver_), std::vector<std::int64_t>{'1'}) << "the empty text: silent";

    ASSERT_TRUE(driver_.SetRegistryString(kRootCurrentUser, kKeypress, u"Script", u"*chime*"));
    driver_.Tap('3');
    ASSERT_TRUE(driver_.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Clicks(driver_), (std::vector<std::int64_t>{'1', '3'})) << "one click a press";
}

TEST(KeyClickSettingAtBoot, TheSettingOfTheStateDirectoryIsReadAtBoot) {
    quorvel_test::ScratchDir state;
    {
        std::unique_ptr<sim::RegistryStore> store = sim::RegistryStore::Open(state.path(), nullptr);
        ASSERT_NE(store, nullptr);
        const sim::KeyId key =
            store->CreateKey(sim::RegistryStore::RootKey(kRootCurrentUser), kKeypress).key;
        ASSERT_EQ(store->SetValue(key, {}, u"Script", REG_SZ, quorvel_test::TextBytes(u"")),
                  sim::kErrorSuccess);
    }
    sim::Driver driver(sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()});
    EXPECT_FALSE(driver.KeyClicksOn()) << "the user's silence, not the phone's default";
}

}  // namespace
