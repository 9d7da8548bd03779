// The registry as the phone has it, over the desktop's. Windows CE does not support the access
// mask of RegOpenKeyEx and RegCreateKeyEx: every handle allows every operation, so the program
// deletes values through a handle opened for reading. Keys are opened with all access (with the
// mask asked for where the desktop refuses that), and paths are read as the phone reads them.
#include "layer.h"
#include "registry_path.h"

namespace {

// Keeps the view of the registry the caller chose.
REGSAM AllAccess(REGSAM mask) {
    return KEY_ALL_ACCESS | (mask & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
}

}  // namespace

extern "C" {

LONG WINAPI DesktopRegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM mask, PHKEY key) {
    if (path == nullptr) return RegOpenKeyExW(root, path, options, AllAccess(mask), key);
    const std::wstring phonePath = desktop::PhoneRegistryPath(path);
    const LONG opened = RegOpenKeyExW(root, phonePath.c_str(), options, AllAccess(mask), key);
    if (opened != ERROR_ACCESS_DENIED) return opened;
    return RegOpenKeyExW(root, phonePath.c_str(), options, mask, key);
}

LONG WINAPI DesktopRegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass,
                                   DWORD options, REGSAM mask, LPSECURITY_ATTRIBUTES security,
                                   PHKEY key, LPDWORD disposition) {
    if (path == nullptr) {
        return RegCreateKeyExW(root, path, reserved, keyClass, options, AllAccess(mask), security,
                               key, disposition);
    }
    const std::wstring phonePath = desktop::PhoneRegistryPath(path);
    const LONG created = RegCreateKeyExW(root, phonePath.c_str(), reserved, keyClass, options,
                                         AllAccess(mask), security, key, disposition);
    if (created != ERROR_ACCESS_DENIED) return created;
    return RegCreateKeyExW(root, phonePath.c_str(), reserved, keyClass, options, mask, security,
                           key, disposition);
}

// Windows CE 5.0 deletes the key with all of its subkeys; desktop Windows only a leaf.
LONG WINAPI DesktopRegDeleteKeyW(HKEY root, LPCWSTR path) {
    if (path == nullptr) return RegDeleteKeyW(root, path);
    const std::wstring phonePath = desktop::PhoneRegistryPath(path);
    if (phonePath.empty()) {
        // The key the handle is open on: its contents first, then itself.
        const LONG emptied = RegDeleteTreeW(root, nullptr);
        if (emptied != ERROR_SUCCESS) return emptied;
        return RegDeleteKeyW(root, L"");
    }
    return RegDeleteTreeW(root, phonePath.c_str());
}

}  // extern "C"
