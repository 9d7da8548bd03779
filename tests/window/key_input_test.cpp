// From the computer's keyboard and mouse to the phone's keys: the keyboard's map, and held
// keys with the window's own auto-repeat (a delay, then a steady rate, no bursts when late).
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <utility>

#include "sim/text/keypad_names.h"
#include "tools/quorvel_sim/window/held_keys.h"
#include "tools/quorvel_sim/window/key_map.h"

namespace runner::window {
namespace {

using namespace std::chrono_literals;

// By the names scripts and transcripts give the phone's keys, so that the window presses only
// keys the keypad has.
TEST(KeyMapTest, KeyboardKeysToPhoneKeys) {
    const std::array<std::pair<SDL_Keycode, std::string_view>, 25> cases = {{
        {SDLK_0, "0"},
        {SDLK_5, "5"},
        {SDLK_9, "9"},
        {SDLK_KP_0, "0"},
        {SDLK_KP_1, "1"},
        {SDLK_KP_9, "9"},
        {SDLK_UP, "UP"},
        {SDLK_DOWN, "DOWN"},
        {SDLK_LEFT, "LEFT"},
        {SDLK_RIGHT, "RIGHT"},
        {SDLK_RETURN, "ACTION"},
        {SDLK_KP_ENTER, "ACTION"},
        {SDLK_F1, "SOFT1"},
        {SDLK_F2, "SOFT2"},
        {SDLK_PLUS, "VOLUP"},
        {SDLK_EQUALS, "VOLUP"},
        {SDLK_KP_PLUS, "VOLUP"},
        {SDLK_MINUS, "VOLDOWN"},
        {SDLK_KP_MINUS, "VOLDOWN"},
        {SDLK_HOME, "HOME"},
        {SDLK_ESCAPE, "BACK"},
        {SDLK_BACKSPACE, "BACK"},
        {SDLK_KP_MULTIPLY, "STAR"},
        {SDLK_ASTERISK, "STAR"},
        {SDLK_HASH, "POUND"},
    }};
    for (const auto& [key, name] : cases) {
        std::optional<std::uint8_t> got = PhoneKeyOf(key);
        ASSERT_TRUE(got.has_value()) << SDL_GetKeyName(key);
        EXPECT_EQ(sim::KeypadKeyName(*got), std::optional<std::string_view>(name))
            << SDL_GetKeyName(key);
    }
    for (SDL_Keycode none : {SDLK_a, SDLK_F12, SDLK_F3, SDLK_SPACE, SDLK_END}) {
        EXPECT_FALSE(PhoneKeyOf(none).has_value()) << SDL_GetKeyName(none);
    }
}

class HeldKeysTest : public ::testing::Test {
  protected:
    HeldKeys::Clock::time_point At(std::chrono::milliseconds ms) const { return t0_ + ms; }
    HeldKeys keys_;
    HeldKeys::Clock::time_point t0_ = HeldKeys::Clock::now();
};

TEST_F(HeldKeysTest, PressOnFirstHolderReleaseOnLast) {
    EXPECT_TRUE(keys_.Hold('5', true, At(0ms)));    // the mouse
    EXPECT_FALSE(keys_.Hold('5', true, At(10ms)));  // and the keyboard's 5
    EXPECT_TRUE(keys_.IsHeld('5'));
    EXPECT_FALSE(keys_.LetGo('5'));
    EXPECT_TRUE(keys_.IsHeld('5'));
    EXPECT_TRUE(keys_.LetGo('5'));
    EXPECT_FALSE(keys_.IsHeld('5'));
    EXPECT_FALSE(keys_.LetGo('5')) << "a key not held is not released";
}

TEST_F(HeldKeysTest, RepeatsAfterTheDelayThenAtTheRate) {
    keys_.Hold('2', true, At(0ms));
    EXPECT_EQ(keys_.NextRepeat(), At(500ms));
    EXPECT_EQ(keys_.TakeRepeat(At(499ms)), std::nullopt);
    EXPECT_EQ(keys_.TakeRepeat(At(500ms)), '2');
    EXPECT_EQ(keys_.TakeRepeat(At(500ms)), std::nullopt);
    EXPECT_EQ(keys_.TakeRepeat(At(599ms)), std::nullopt);
    EXPECT_EQ(keys_.TakeRepeat(At(604ms)), '2');
    EXPECT_EQ(keys_.NextRepeat(), At(700ms)) << "a little late keeps the rate";
    // Much later: one repeat, not the ones missed.
    EXPECT_EQ(keys_.TakeRepeat(At(1050ms)), '2');
    EXPECT_EQ(keys_.TakeRepeat(At(1050ms)), std::nullopt);
    EXPECT_EQ(keys_.NextRepeat(), At(1150ms));
    EXPECT_TRUE(keys_.LetGo('2'));
    EXPECT_EQ(keys_.NextRepeat(), std::nullopt);
    EXPECT_EQ(keys_.TakeRepeat(At(2000ms)), std::nullopt);
}

TEST_F(HeldKeysTest, TheLatestKeyHeldTakesOverTheRepeat) {
    keys_.Hold(0x26, true, At(0ms));
    keys_.Hold('3', true, At(300ms));
    EXPECT_EQ(keys_.TakeRepeat(At(500ms)), std::nullopt) << "up's repeat ended with 3";
    EXPECT_EQ(keys_.TakeRepeat(At(800ms)), '3');
    EXPECT_TRUE(keys_.LetGo('3'));
    EXPECT_EQ(keys_.TakeRepeat(At(2000ms)), std::nullopt) << "up, still held, does not resume";
    // A key that does not repeat stops the repeat of the one before it too.
    keys_.Hold('4', true, At(2000ms));
    keys_.Hold(0x70, false, At(2100ms));
    EXPECT_EQ(keys_.NextRepeat(), std::nullopt);
    EXPECT_EQ(keys_.TakeRepeat(At(3000ms)), std::nullopt);
    // A second holder of the repeating key does not restart its delay.
    keys_.Hold('6', true, At(3000ms));
    keys_.Hold('6', true, At(3400ms));
    EXPECT_EQ(keys_.TakeRepeat(At(3500ms)), '6');
}

TEST_F(HeldKeysTest, LetGoAllReleasesEveryKeyOnceAndStopsTheRepeat) {
    keys_.Hold('1', true, At(0ms));
    keys_.Hold('1', true, At(0ms));
    keys_.Hold(0x1B, false, At(0ms));
    keys_.Hold(0x28, true, At(0ms));
    EXPECT_EQ(keys_.LetGoAll(), (std::vector<std::uint8_t>{0x1B, 0x28, '1'}));
    EXPECT_TRUE(keys_.Held().empty());
    EXPECT_EQ(keys_.TakeRepeat(At(1000ms)), std::nullopt);
    EXPECT_FALSE(keys_.LetGo('1'));
}

}  // namespace
}  // namespace runner::window
