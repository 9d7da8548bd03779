#include "keys/navigation_key_map.h"

namespace {

// The Smartphone's volume-up key switches scrolling on and off.
constexpr std::uint32_t kToggleKey = VK_TVOLUMEUP;
constexpr std::uint32_t kFirstDigitKey = '1';
constexpr std::uint32_t kLastDigitKey = '9';

constexpr NavigationAction kPassOn = {NavigationActionKind::PassOn, {nullptr, 0}};

constexpr bool KeyMapIsWellFormed() {
    if (sizeof(NavigationKeyMap) / sizeof(NavigationKeyMap[0]) !=
        kLastDigitKey - kFirstDigitKey + 1) {
        return false;
    }
    for (std::uint32_t key = kFirstDigitKey; key <= kLastDigitKey; ++key) {
        const NavigationKeyRow& row = NavigationKeyMap[key - kFirstDigitKey];
        if (row.virtualKey != key || row.keystrokes.count == 0 ||
            row.keystrokes.count > kMaxSyntheticKeystrokes) {
            return false;
        }
        // A synthesized key that the map acted on would be translated again by the hook.
        for (const SyntheticKeystroke& keystroke : row.keystrokes) {
            if (keystroke.virtualKey == kToggleKey ||
                (keystroke.virtualKey >= kFirstDigitKey && keystroke.virtualKey <= kLastDigitKey)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(KeyMapIsWellFormed(), "one row per digit key, in key order, each 1 to 16 keys");

}  // namespace

NavigationAction DecideNavigationAction(std::int32_t hookCode, std::uint32_t eventKind,
                                        std::uint32_t virtualKey, std::int32_t scrollingEnabled,
                                        ForegroundProbe& probe) {
    // The toggle key's release is swallowed too, so the browser never sees half a keystroke.
    const bool hasForeground = probe.HasForegroundWindow();
    if (hasForeground && hookCode == HC_ACTION && eventKind == WM_KEYUP &&
        virtualKey == kToggleKey && probe.IsBrowserForeground()) {
        return {NavigationActionKind::Swallow, {nullptr, 0}};
    }

    // The foreground may have changed since the first question; ask again.
    if (!probe.HasForegroundWindow() || hookCode != HC_ACTION || eventKind != WM_KEYDOWN) {
        return kPassOn;
    }

    // The toggle works whether scrolling is on or off.
    if (virtualKey == kToggleKey) {
        if (!probe.IsBrowserForeground()) return kPassOn;
        return {NavigationActionKind::StartToggle, {nullptr, 0}};
    }

    if (virtualKey >= kFirstDigitKey && virtualKey <= kLastDigitKey) {
        if (!probe.IsBrowserForeground() || scrollingEnabled != 1) return kPassOn;
        return {NavigationActionKind::InjectKeys,
                NavigationKeyMap[virtualKey - kFirstDigitKey].keystrokes};
    }

    return kPassOn;
}
