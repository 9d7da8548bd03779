// From the computer's keyboard and mouse to the phone's keys: the keyboard's map, and held
// keys with the window's own auto-repeat (a delay, then a steady rate, no bursts when late).
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "tools/quorvel_sim/window/held_keys.h"
#include "tools/quorvel_sim/window/key_map.h"

namespace runner::window {
namespace {

using namespace std::chrono_literals;

TEST(KeyMapTest, KeyboardKeysToPhoneKeys) {
    const std::array<std::pair<SDL_Keycode, int>, 26> cases = {{
        {SDLK_0, '0'},
        {SDLK_5, '5'},
        {SDLK_9, '9'},
        {SDLK_KP_0, '0'},
        {SDLK_KP_1, '1'},
        {SDLK_KP_9, '9'},
        {SDLK_UP, 0x26},
        {SDLK_DOWN, 0x28},
        {SDLK_LEFT, 0x25},
        {SDLK_RIGHT, 0x27},
        {SDLK_RETURN, 0x0D},
        {SDLK_KP_ENTER, 0x0D},
        {SDLK_F1, 0x70},
        {SDLK_F2, 0x71},
        {SDLK_PLUS, 0x75},
        {SDLK_EQUALS, 0x75},
        {SDLK_KP_PLUS, 0x75},
        {SDLK_MINUS, 0x76},
        {SDLK_KP_MINUS, 0x76},
        {SDLK_HOME, 0x5B},
        {SDLK_ESCAPE, 0x1B},
        {SDLK_BACKSPACE, 0x1B},
        {SDLK_KP_MULTIPLY, 0x77},
        {SDLK_ASTERISK, 0x77},
        {SDLK_HASH, 0x78},
        {SDLK_a, -1},
    }};
    for (const auto& [key, vk] : cases) {
        std::optional<std::uint8_t> got = PhoneKeyOf(key);
        EXPECT_EQ(got ? int{*got} : -1, vk) << SDL_GetKeyName(key);
    }
    for (SDL_Keycode none : {SDLK_F12, SDLK_F3, SDLK_SPACE, SDLK_END}) {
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
