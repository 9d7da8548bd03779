// The driver's face of the registry: values set and read from outside, as a test or another
// program of the phone changes them, and the settings that follow.
#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/shell/key_click_setting.h"
#include "sim/text/event_names.h"
#include "sim/window/window_manager.h"

namespace sim {

// Works directly on the device's registry store and turns its status codes into true or false. The
// Set calls also bring the input's click setting up to date at once, under the device lock. The
// Change and Delete calls leave that setting alone, so a caller follows them with
// NotifySettingsChange.
bool Driver::SetRegistryString(std::uint32_t root, std::u16string_view path,
                               std::u16string_view name, std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        // Low byte first, as UTF-16LE: 'A' (0x0041) becomes 41 00.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The terminator is stored as data, so "Hi" takes 6 bytes and an empty text 2.
    bytes.insert(bytes.end(), {0, 0});
    return SetRegistryValue(root, path, name, REG_SZ, bytes);
}

bool Driver::SetRegistryValue(std::uint32_t root, std::u16string_view path,
                              std::u16string_view name, std::uint32_t type,
                              std::span<const std::uint8_t> data) {
    // Saved without the device lock, as the device's registry operations save.
    RegistryStore& registry = device_.Registry();
    const KeyCreateResult key = registry.CreateKey(RegistryStore::RootKey(root), path);
    if (key.status != kErrorSuccess) return false;
    // The path is empty because key.key is already the key at `path`.
    if (registry.SetValue(key.key, {}, name, type, data) != kErrorSuccess) return false;
    // As the device's own settings apply a change: at once, without a notification.
    const auto lock = Lock();
    // Worked out afresh from the registry after every successful write, whatever its name, so no
    // value has to be singled out here.
    device_.Input().SetKeyClicksOn(KeyClickSettingOn(registry));
    return true;
}

bool Driver::ChangeRegistryValue(std::uint32_t root, std::u16string_view path,
                                 std::u16string_view name, std::uint32_t type,
                                 std::span<const std::uint8_t> data) {
    RegistryStore& registry = device_.Registry();
    const KeyCreateResult key = registry.CreateKey(RegistryStore::RootKey(root), path);
    // The value is written only once its key exists; the input's click setting is not touched.
    return key.status == kErrorSuccess &&
           registry.SetValue(key.key, {}, name, type, data) == kErrorSuccess;
}

bool Driver::DeleteRegistryValue(std::uint32_t root, std::u16string_view path,
                                 std::u16string_view name) {
    return device_.Registry().DeleteValue(RegistryStore::RootKey(root), path, name) ==
           kErrorSuccess;
}

bool Driver::DeleteRegistryKey(std::uint32_t root, std::u16string_view path) {
    return device_.Registry().DeleteKey(RegistryStore::RootKey(root), path) == kErrorSuccess;
}

void Driver::NotifySettingsChange(std::uint32_t wParam) {
    std::uintptr_t desktop = 0;
    {
        const auto lock = Lock();
        // The lock covers only this lookup and is released before PostToWindow, because a
        // std::mutex must not be locked twice by one thread. With no Home screen the handle is 0.
        desktop = reinterpret_cast<std::uintptr_t>(sim::Windows(device_).HomeScreen());
    }
    PostToWindow(desktop, WM_SETTINGCHANGE, wParam, 0);
}

std::optional<RegistryValue> Driver::GetRegistryValue(std::uint32_t root, std::u16string_view path,
                                                      std::u16string_view name) const {
    return device_.Registry().GetValue(RegistryStore::RootKey(root), path, name);
}

bool Driver::RegistryKeyExists(std::uint32_t root, std::u16string_view path) const {
    return device_.Registry().KeyExists(RegistryStore::RootKey(root), path);
}

bool Driver::KeyClicksOn() const {
    const auto lock = Lock();
    // Asks the input, not the registry, so after ChangeRegistryValue the two can differ until the
    // notification is handled.
    return device_.Input().KeyClicksOn();
}

std::size_t Driver::SettingsChangeCount() const {
    // Counts the events still kept: a small keptEvents lets older notifications drop out.
    return Events(events::kSettingsChange).size();
}

}  // namespace sim
