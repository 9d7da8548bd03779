// The decision for one key event that the keyboard hook sees: let it go on, swallow it,
// replace it with navigation keystrokes for the browser, or start the on/off toggle.
// Pure logic: no state, no platform call, no allocation. The caller answers the two
// questions about the foreground window and carries the decision out.
#pragma once

#include <cstdint>

#include "platform.h"

enum class NavigationActionKind : std::uint8_t {
    PassOn,       // the event goes on to the next hook and so to the rest of the system
    Swallow,      // the event is consumed and nothing else happens
    InjectKeys,   // the event is consumed and the keystrokes are synthesized, in order
    StartToggle,  // the event is consumed and the on/off toggle is started
};

// One synthesized key event. Its scan code and extra information are always 0.
struct SyntheticKeystroke {
    std::uint8_t virtualKey;
    std::uint32_t flags;  // KEYEVENTF_KEYUP marks a release, KEYEVENTF_SILENT mutes the click
};

// A view of a sequence in the constant key map; it owns and copies nothing.
struct KeystrokeSequence {
    const SyntheticKeystroke* data;
    std::uint32_t count;

    constexpr const SyntheticKeystroke* begin() const { return data; }
    constexpr const SyntheticKeystroke* end() const { return data + count; }
};

inline constexpr std::uint32_t kMaxSyntheticKeystrokes = 16;

struct NavigationAction {
    NavigationActionKind kind;
    KeystrokeSequence keystrokes;  // empty unless kind is InjectKeys
};

// The caller's answers about the window manager, asked anew at every question. An interface
// rather than a pair of callbacks so that each answerer keeps its own typed state (the hook
// needs none, a test records the questions); either way a question is one indirect call.
// Not destroyed through this type, so it needs no virtual destructor.
class ForegroundProbe {
  public:
    // Whether there is a foreground window at all.
    virtual bool HasForegroundWindow() = 0;
    // Whether the foreground window is the browser's top-level window. The costly question:
    // asked only for the keys that the map acts on.
    virtual bool IsBrowserForeground() = 0;

  protected:
    ~ForegroundProbe() = default;
};

struct NavigationKeyRow {
    std::uint32_t virtualKey;  // '1' to '9'
    KeystrokeSequence keystrokes;
};

namespace navigation_keystrokes {

constexpr SyntheticKeystroke Press(std::uint8_t key) {
    return {key, 0};
}
constexpr SyntheticKeystroke Release(std::uint8_t key) {
    return {key, KEYEVENTF_KEYUP};
}
constexpr SyntheticKeystroke SilentPress(std::uint8_t key) {
    return {key, KEYEVENTF_SILENT};
}
constexpr SyntheticKeystroke SilentRelease(std::uint8_t key) {
    return {key, KEYEVENTF_SILENT | KEYEVENTF_KEYUP};
}

template <std::uint32_t N>
constexpr KeystrokeSequence SequenceOf(const SyntheticKeystroke (&keystrokes)[N]) {
    return {keystrokes, N};
}

// Arrows and Enter are silent. Diagonals alternate single steps of their two directions.
inline constexpr SyntheticKeystroke kUpLeft[] = {
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_UP), SilentRelease(VK_UP),
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_UP), SilentRelease(VK_UP),
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_UP), SilentRelease(VK_UP),
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_UP), SilentRelease(VK_UP),
};
// The page keys follow the star or pound key; these four are not silenced.
inline constexpr SyntheticKeystroke kPageUp[] = {
    Press(VK_TSTAR),
    Release(VK_TSTAR),
    Press(VK_PRIOR),
    Release(VK_PRIOR),
};
inline constexpr SyntheticKeystroke kUpRight[] = {
    SilentPress(VK_UP), SilentRelease(VK_UP), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_UP), SilentRelease(VK_UP), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_UP), SilentRelease(VK_UP), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_UP), SilentRelease(VK_UP), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
};
inline constexpr SyntheticKeystroke kLeft[] = {
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
    SilentPress(VK_LEFT), SilentRelease(VK_LEFT), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
};
inline constexpr SyntheticKeystroke kSelect[] = {
    SilentPress(VK_RETURN),
    SilentRelease(VK_RETURN),
};
inline constexpr SyntheticKeystroke kRight[] = {
    SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
};
inline constexpr SyntheticKeystroke kDownLeft[] = {
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_LEFT), SilentRelease(VK_LEFT),
};
inline constexpr SyntheticKeystroke kPageDown[] = {
    Press(VK_TPOUND),
    Release(VK_TPOUND),
    Press(VK_NEXT),
    Release(VK_NEXT),
};
inline constexpr SyntheticKeystroke kDownRight[] = {
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
    SilentPress(VK_DOWN), SilentRelease(VK_DOWN), SilentPress(VK_RIGHT), SilentRelease(VK_RIGHT),
};

}  // namespace navigation_keystrokes

// One row per digit key, in key order; the sequences never change.
inline constexpr NavigationKeyRow NavigationKeyMap[] = {
    {'1', navigation_keystrokes::SequenceOf(navigation_keystrokes::kUpLeft)},
    {'2', navigation_keystrokes::SequenceOf(navigation_keystrokes::kPageUp)},
    {'3', navigation_keystrokes::SequenceOf(navigation_keystrokes::kUpRight)},
    {'4', navigation_keystrokes::SequenceOf(navigation_keystrokes::kLeft)},
    {'5', navigation_keystrokes::SequenceOf(navigation_keystrokes::kSelect)},
    {'6', navigation_keystrokes::SequenceOf(navigation_keystrokes::kRight)},
    {'7', navigation_keystrokes::SequenceOf(navigation_keystrokes::kDownLeft)},
    {'8', navigation_keystrokes::SequenceOf(navigation_keystrokes::kPageDown)},
    {'9', navigation_keystrokes::SequenceOf(navigation_keystrokes::kDownRight)},
};

// Decides one low-level keyboard event. hookCode, eventKind and virtualKey are as the hook
// receives them (the whole vkCode, not cut to 8 bits); scrollingEnabled is the on/off switch.
// Asks probe.HasForegroundWindow twice (once when it swallows a toggle-key release), and
// probe.IsBrowserForeground only for presses of the digit and toggle keys and releases of
// the toggle key, always after a foreground window was reported.
// Safe to call from several threads at once, given each its own probe or a stateless one.
NavigationAction DecideNavigationAction(std::int32_t hookCode, std::uint32_t eventKind,
                                        std::uint32_t virtualKey, std::int32_t scrollingEnabled,
                                        ForegroundProbe& probe);
