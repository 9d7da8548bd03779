#include "settings/registry_access.h"

namespace {

// Asks the shell to re-read its settings from the registry (the click sound among them).
constexpr WPARAM kReloadSettings = 242;

void SendSettingsChange() {
    SendMessageW(GetDesktopWindow(), WM_SETTINGCHANGE, kReloadSettings, 0);
}

enum class WordRead { Read, OpenFailed, QueryFailed, NotAWord };

// Reads a 32-bit value for the boolean and number readers; the key is closed on every path.
WordRead ReadRegistryWord(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* word) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return WordRead::OpenFailed;
    }
    DWORD type = 0;
    DWORD size = sizeof(*word);
    const LONG queried =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(word), &size);
    RegCloseKey(key);
    if (queried != ERROR_SUCCESS) return WordRead::QueryFailed;
    return type == REG_DWORD ? WordRead::Read : WordRead::NotAWord;
}

// After a read that failed: the platform may have left part of a text that did not fit, or the
// bytes of another type. A buffer that still holds a terminator is a text as it is.
void EndAsText(LPWSTR buffer, DWORD capacity) {
    for (DWORD i = 0; i < capacity; ++i) {
        if (buffer[i] == 0) return;
    }
    buffer[capacity - 1] = 0;
}

}  // namespace

RegistryAccess::RegistryAccess() {}

RegistryAccess::~RegistryAccess() {}

bool RegistryAccess::DeleteKey(HKEY root, LPCWSTR path) {
    if (RegDeleteKeyW(root, path) != ERROR_SUCCESS) {
        LogError(TEXT("DeleteKey - RegDeleteKeyW"));
        return false;
    }
    return true;
}

bool RegistryAccess::DeleteValue(HKEY root, LPCWSTR path, LPCWSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        LogError(TEXT("Deleted Valur"));
        return false;
    }
    const LONG deleted = RegDeleteValueW(key, name);
    RegCloseKey(key);
    if (deleted != ERROR_SUCCESS) {
        LogError(TEXT("Deleted Valur"));
        return false;
    }
    return true;
}

bool RegistryAccess::CreateRegistryPath(HKEY root, LPCWSTR path, HKEY* key) {
    WCHAR keyClass[] = TEXT("??");
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, path, 0, keyClass, 0, KEY_WRITE, nullptr, key, &disposition) !=
        ERROR_SUCCESS) {
        LogError(TEXT("CreateRegistryPath - RegCreateKeyEx"));
        return false;
    }
    SendSettingsChange();
    return true;
}

bool RegistryAccess::SetRegistryString(HKEY root, LPCWSTR path, LPCWSTR name, LPCWSTR text) {
    HKEY key = nullptr;
    if (!CreateRegistryPath(root, path, &key)) return false;
    const auto size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    if (RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) !=
        ERROR_SUCCESS) {
        RegCloseKey(key);
        LogError(TEXT("SetRegistryString - RegSetValueEx"));
        return false;
    }
    RegCloseKey(key);
    SendSettingsChange();
    return true;
}

bool RegistryAccess::SetRegistryBoolean(HKEY root, LPCWSTR path, LPCWSTR name, bool value) {
    HKEY key = nullptr;
    if (!CreateRegistryPath(root, path, &key)) return false;
    const DWORD word = value ? 1 : 0;
    if (RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word),
                       sizeof(word)) != ERROR_SUCCESS) {
        RegCloseKey(key);
        LogError(TEXT("SetRegistryBoolean - RegSetValueEx"));
        return false;
    }
    RegCloseKey(key);
    SendSettingsChange();
    return true;
}

bool RegistryAccess::SetRegistryDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD value) {
    HKEY key = nullptr;
    if (!CreateRegistryPath(root, path, &key)) return false;
    if (RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value)) != ERROR_SUCCESS) {
        RegCloseKey(key);
        LogError(TEXT("Error Set"));
        return false;
    }
    RegCloseKey(key);
    SendSettingsChange();
    return true;
}

bool RegistryAccess::GetRegistryString(HKEY root, LPCWSTR path, LPCWSTR name, LPWSTR buffer,
                                       DWORD capacity) {
    // Whatever happens, the buffer ends as a text within its capacity, since callers write it
    // back as one.
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        EndAsText(buffer, capacity);
        LogError(TEXT("GetRegistryString - RegOpenKeyEx"));
        return false;
    }
    DWORD type = 0;
    auto size = static_cast<DWORD>(capacity * sizeof(WCHAR));
    const LONG queried =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (queried != ERROR_SUCCESS) {
        EndAsText(buffer, capacity);
        LogError(TEXT("GetRegistryString - RegQueryValueEx"));
        return false;
    }
    // A text that filled the buffer without a terminator of its own is cut; the bytes of a
    // value of another type end as a text too.
    buffer[capacity - 1] = 0;
    if (type != REG_SZ) {
        LogError(TEXT("GetRegistryString: ERROR: invalid registry key type"));
        return false;
    }
    return true;
}

bool RegistryAccess::GetRegistryBoolean(HKEY root, LPCWSTR path, LPCWSTR name, bool* value) {
    DWORD word = 0;
    switch (ReadRegistryWord(root, path, name, &word)) {
        case WordRead::OpenFailed:
            LogError(TEXT("GetRegistryBoolean - RegOpenKeyEx"));
            return false;
        case WordRead::QueryFailed:
            LogError(TEXT("GetRegistryBoolean - RegQueryValueEx"));
            return false;
        case WordRead::NotAWord:
            LogError(TEXT("GetRegistryBoolean - ERROR: invalid registry key type"));
            return false;
        case WordRead::Read:
            break;
    }
    *value = word != 0;
    return true;
}

bool RegistryAccess::GetRegistryDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* value) {
    DWORD word = 0;
    switch (ReadRegistryWord(root, path, name, &word)) {
        case WordRead::OpenFailed:
            LogError(TEXT("GetRegistryDword - RegOpenKeyEx"));
            return false;
        case WordRead::QueryFailed:
            LogError(TEXT("GetRegistryDword - RegQueryValueEx"));
            return false;
        case WordRead::NotAWord:
            LogError(TEXT("GetRegistryDword - ERROR: invalid registry key type"));
            return false;
        case WordRead::Read:
            break;
    }
    *value = word;
    return true;
}

bool RegistryAccess::FindRegistryValue(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* type,
                                       DWORD* size) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        LogError(TEXT("FindRegistryValue - RegOpenKeyEx"));
        return false;
    }
    // No data buffer: the platform gives the type and the size of whatever is stored.
    DWORD storedType = 0;
    DWORD storedSize = 0;
    const LONG queried = RegQueryValueExW(key, name, nullptr, &storedType, nullptr, &storedSize);
    RegCloseKey(key);
    if (queried != ERROR_SUCCESS) {
        LogError(TEXT("FindRegistryValue - RegQueryValueEx"));
        return false;
    }
    *type = storedType;
    *size = storedSize;
    return true;
}
