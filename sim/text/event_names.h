// The transcript's event names, the "event" of each line (docs/transcript.md): one spelling for
// the device that emits them, the desktop layer that writes them on Wine, the runner's story
// and the tests that read them, so that a misspelt name fails to build.
#pragma once

namespace sim::events {

inline constexpr char kProcessStart[] = "process-start";
inline constexpr char kProcessExit[] = "process-exit";
inline constexpr char kThreadStart[] = "thread-start";  // on Wine only: the desktop layer's
inline constexpr char kThreadEnd[] = "thread-end";      // on Wine only
inline constexpr char kWindowCreate[] = "window-create";
inline constexpr char kWindowPlace[] = "window-place";
inline constexpr char kWindowShow[] = "window-show";
inline constexpr char kWindowHide[] = "window-hide";
inline constexpr char kWindowDestroy[] = "window-destroy";
inline constexpr char kForeground[] = "foreground";
inline constexpr char kKey[] = "key";
inline constexpr char kKeyConsumed[] = "key-consumed";
inline constexpr char kKeyDiscarded[] = "key-discarded";
inline constexpr char kCommand[] = "command";
inline constexpr char kClick[] = "click";
inline constexpr char kHookInstall[] = "hook-install";
inline constexpr char kHookRemove[] = "hook-remove";
inline constexpr char kSlowHook[] = "slow-hook";
inline constexpr char kRegistryWrite[] = "registry-write";
inline constexpr char kRegistryDelete[] = "registry-delete";
inline constexpr char kSettingsChange[] = "settings-change";
inline constexpr char kPopupShow[] = "popup-show";
inline constexpr char kPopupClose[] = "popup-close";
inline constexpr char kShot[] = "shot";
inline constexpr char kStartMenu[] = "start-menu";
inline constexpr char kNavigateBack[] = "navigate-back";
inline constexpr char kClose[] = "close";
inline constexpr char kCloseOutcome[] = "close-outcome";
inline constexpr char kLowMemory[] = "low-memory";
inline constexpr char kHibernate[] = "hibernate";

}  // namespace sim::events
