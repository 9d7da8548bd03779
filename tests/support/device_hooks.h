// For device tests of the input system: the hook functions as a program reaches them, and
// the keys a window received as the device's events report them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/platform/device_platform.h"
#include "sim/text/event_names.h"

namespace quorvel_test {

// On the device: the three hook functions of "coredll.dll", looked up by name.
struct HookFunctions {
    SetWindowsHookExWFunc set = nullptr;
    CallNextHookExFunc next = nullptr;
    UnhookWindowsHookExFunc unhook = nullptr;

    static HookFunctions Load() {
        HMODULE coredll = LoadLibraryW(u"coredll.dll");
        return HookFunctions{Export<SetWindowsHookExWFunc>(coredll, u"SetWindowsHookExW"),
                             Export<CallNextHookExFunc>(coredll, u"CallNextHookEx"),
                             Export<UnhookWindowsHookExFunc>(coredll, u"UnhookWindowsHookEx")};
    }

    HHOOK Install(HOOKPROC proc) const {
        return set(WH_KEYBOARD_LL, proc, GetModuleHandleW(nullptr), 0);
    }

  private:
    template <typename Function>
    static Function Export(HMODULE library, LPCWSTR name) {
        // Through the generic function type, which converts to every other without a warning.
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddressW(library, name)));
    }
};

// The keys window `hwnd` received after the first `*seen` key events, as "down 49" /
// "up 49"; moves `*seen` past every key event so far.
inline std::vector<std::string> KeysOf(const sim::Driver& device, std::uintptr_t hwnd,
                                       std::size_t* seen) {
    std::vector<sim::DeviceEvent> keys = device.Events(sim::events::kKey);
    std::vector<std::string> result;
    for (std::size_t i = *seen; i < keys.size(); ++i) {
        if (keys[i].Int("hwnd") != static_cast<std::int64_t>(hwnd)) continue;
        result.push_back(keys[i].Text("msg") + " " + std::to_string(keys[i].Int("vk")));
    }
    *seen = keys.size();
    return result;
}

}  // namespace quorvel_test
