/*
 * Brings the registry to a known state, changes it step by step and writes it out as text. The
 * reset and the dump both work on the first-level keys drawn from the default values, so they
 * cover the same ground, while a step goes to whatever root and key it names. Texts become wide on
 * the way in and UTF-8 again in the dump. The reset belongs before the steps, since it wipes what
 * they wrote under those keys, and the dump after them.
 */
#include "wine/driver/phone_registry.h"

#include <windows.h>

#include <set>

#include "sim/registry/registry_defaults.h"
#include "sim/registry/registry_status.h"
#include "wine/driver/whole_file.h"

namespace winharness {

namespace {

// A root that is none of the three named here counts as HKEY_USERS. RootName falls back the same
// way, so the two must change together.
HKEY RootKey(std::uint32_t root) {
    switch (root) {
        case sim::kRootClassesRoot:
            return HKEY_CLASSES_ROOT;
        case sim::kRootCurrentUser:
            return HKEY_CURRENT_USER;
        case sim::kRootLocalMachine:
            return HKEY_LOCAL_MACHINE;
        default:
            return HKEY_USERS;
    }
}

const char* RootName(std::uint32_t root) {
    switch (root) {
        case sim::kRootClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case sim::kRootCurrentUser:
            return "HKEY_CURRENT_USER";
        case sim::kRootLocalMachine:
            return "HKEY_LOCAL_MACHINE";
        default:
            return "HKEY_USERS";
    }
}

// The size counts the terminator: "abc" gives 4, and the last byte is dropped to leave 3. An empty
// text gives 1 and a failed conversion 0, and both end as an empty string.
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

// Copies unit for unit, which works because wchar_t is a 16-bit UTF-16 unit on Windows.
std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring Wide(const std::string& utf8) {
    return WideFromUtf8(utf8);
}

// The first key of each default's path, below its root: what a scenario may change.
std::set<std::pair<std::uint32_t, std::wstring>> PhoneKeys() {
    std::set<std::pair<std::uint32_t, std::wstring>> keys;
    for (const sim::RegistryDefault& value : sim::PhoneRegistryDefaults()) {
        const std::wstring path = Wide(value.path);
        // A path A\B\C gives A; without a backslash find returns npos and the whole path is kept.
        // The set folds defaults that share a first key into one entry.
        keys.emplace(value.root, path.substr(0, path.find(L'\\')));
    }
    return keys;
}

// Writes this key's own values first, then goes down into each subkey with the path grown by its
// name. The caller opens and closes `key`; subkeys are opened and closed here, and one that does
// not open is passed over.
void DumpKey(std::uint32_t root, HKEY key, const std::wstring& path, std::string& out) {
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // The call takes the room in characters here and leaves the name's length, so it is set
        // anew for each value, as is `size`.
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[4096];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (DWORD b = 0; b < size; ++b) {
            // High half first: byte 0x4F becomes "4f".
            hex += kHex[data[b] >> 4];
            hex += kHex[data[b] & 15];
        }
        out += std::string(RootName(root)) + "\t" + Utf8(path.c_str()) + "\t" + Utf8(name) + "\t" +
               std::to_string(type) + "\t" + hex + "\n";
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        DumpKey(root, sub, path + L"\\" + name, out);
        RegCloseKey(sub);
    }
}

}  // namespace

void ResetPhoneRegistry() {
    // The whole first-level key goes, not only the default's own path. The second pass removes a
    // key that the first left behind; results are ignored because a key may not exist.
    for (const auto& [root, key] : PhoneKeys()) RegDeleteTreeW(RootKey(root), key.c_str());
    for (const auto& [root, key] : PhoneKeys()) RegDeleteKeyW(RootKey(root), key.c_str());
    for (const sim::RegistryDefault& value : sim::PhoneRegistryDefaults()) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(RootKey(value.root), Wide(value.path).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            continue;
        }
        const std::wstring text = Wide(value.text);
        // The size is in bytes and takes in the terminator: a text of 2 characters is written as
        // (2 + 1) * 2 = 6 bytes.
        RegSetValueExW(key, Wide(value.name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
}

// A delete returns true whatever the registry calls say. Any other kind is carried out as a write,
// which needs reg.name to be set; *error is touched only when that write fails.
bool ApplyRegistryStep(const runner::ScriptStep& step, std::string* error) {
    const runner::RegistryStep& reg = step.registry;
    const HKEY root = RootKey(reg.root);
    const std::wstring path = Wide(reg.key);
    if (step.kind == runner::StepKind::RegDelete) {
        // What is not there is as good as deleted.
        if (!reg.name) {
            RegDeleteTreeW(root, path.c_str());
            RegDeleteKeyW(root, path.c_str());
            return true;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, Wide(*reg.name).c_str());
            RegCloseKey(key);
        }
        return true;
    }
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        // The step's bytes go in as they are, under the step's own type; no terminator is added
        // here.
        status = RegSetValueExW(key, Wide(*reg.name).c_str(), 0, reg.type, reg.data.data(),
                                static_cast<DWORD>(reg.data.size()));
        RegCloseKey(key);
    }
    if (status == ERROR_SUCCESS) return true;
    *error = "reg: cannot write " + *reg.name + " below " + reg.key + " (" +
             std::to_string(status) + ")";
    return false;
}

// A key that does not open adds no lines and is no error, so with none of them present an empty
// file is written.
bool DumpPhoneRegistry(const std::wstring& path, std::string* error) {
    std::string out;
    for (const auto& [root, name] : PhoneKeys()) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(RootKey(root), name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            continue;
        }
        DumpKey(root, key, name, out);
        RegCloseKey(key);
    }
    const bool ok = WriteWholeFile(path, out);
    if (!ok) *error = "cannot write the registry's values";
    return ok;
}

}  // namespace winharness
