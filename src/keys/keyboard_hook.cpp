#include "keys/keyboard_hook.h"

#include "keys/navigation_key_map.h"
#include "keys/scrolling_toggle.h"

std::atomic<LONG> scrollingEnabled{0};
std::atomic<HHOOK> keyboardHook{nullptr};
std::atomic<LONG> hookInstalled{0};
std::atomic<CallNextHookExFunc> callNextHookFunc{nullptr};
std::atomic<UnhookWindowsHookExFunc> unhookFunc{nullptr};

namespace {

constexpr int kUnhookAttempts = 3;

// A removal that failed every attempt is not tried again at the run's end.
std::atomic<bool> removalGivenUp{false};

// A function of a library, by name; through the generic function type, which converts to
// every other without a warning.
template <typename Function>
Function LookUp(HMODULE library, LPCWSTR name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddressW(library, name)));
}

// Answers the map's questions from the window manager, afresh every time.
class WindowManagerProbe final : public ForegroundProbe {
  public:
    bool HasForegroundWindow() override { return GetForegroundWindow() != nullptr; }
    bool IsBrowserForeground() override {
        HWND foreground = GetForegroundWindow();
        HWND browser = FindWindowW(TEXT("IExplore"), nullptr);
        // With no browser and the foreground lost meanwhile both are null: no window is never
        // the browser's.
        return browser != nullptr && browser == foreground;
    }
};

LRESULT PassOn(int code, WPARAM wParam, LPARAM lParam) {
    CallNextHookExFunc callNext = callNextHookFunc.load();
    return callNext(keyboardHook.load(), code, wParam, lParam);
}

void Inject(const KeystrokeSequence& keystrokes) {
    for (const SyntheticKeystroke& keystroke : keystrokes) {
        keybd_event(keystroke.virtualKey, 0, keystroke.flags, 0);
    }
}

}  // namespace

void InstallKeyboardHook() {
    // Enable chosen again (after a second start showed the window) keeps the one hook.
    if (hookInstalled.load() == 1) return;
    HMODULE coredll = LoadLibraryW(TEXT("coredll.dll"));
    if (coredll == nullptr) return;
    auto setHook = LookUp<SetWindowsHookExWFunc>(coredll, TEXT("SetWindowsHookExW"));
    auto callNext = LookUp<CallNextHookExFunc>(coredll, TEXT("CallNextHookEx"));
    auto unhook = LookUp<UnhookWindowsHookExFunc>(coredll, TEXT("UnhookWindowsHookEx"));
    // A hook that could neither pass events on nor be removed is never installed.
    if (setHook == nullptr || callNext == nullptr || unhook == nullptr) return;
    callNextHookFunc.store(callNext);
    unhookFunc.store(unhook);
    HHOOK hook = setHook(WH_KEYBOARD_LL, KeyboardHookProc, nullptr, 0);
    keyboardHook.store(hook);
    if (hook != nullptr) hookInstalled.store(1);
}

void RemoveKeyboardHook() {
    if (hookInstalled.load() != 1 || removalGivenUp.load()) return;
    // A hook whose removal failed would stay in the chain after the program has ended.
    for (int attempt = 0; attempt < kUnhookAttempts; ++attempt) {
        if (unhookFunc.load()(keyboardHook.load())) {
            hookInstalled.store(0);
            return;
        }
    }
    removalGivenUp.store(true);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const DWORD vk =
        code == HC_ACTION ? reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode : 0;
    WindowManagerProbe probe;
    const NavigationAction action =
        DecideNavigationAction(code, static_cast<UINT>(wParam), vk, scrollingEnabled.load(), probe);
    switch (action.kind) {
        case NavigationActionKind::PassOn:
            return PassOn(code, wParam, lParam);
        case NavigationActionKind::Swallow:
            return 1;
        case NavigationActionKind::InjectKeys:
            Inject(action.keystrokes);
            return 1;
        case NavigationActionKind::StartToggle:
            StartScrollingToggle();
            return 1;
    }
    return 1;
}
