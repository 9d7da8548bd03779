// The program's only way into the platform registry: one call per task on a root key, a subkey
// path and a value name. Every operation opens what it needs, closes it again and answers true
// or false; each failure hands its fixed message to LogError.
#pragma once

#include "platform.h"

class RegistryAccess {
  public:
    RegistryAccess();
    virtual ~RegistryAccess();

    bool DeleteKey(HKEY root, LPCWSTR path);
    bool DeleteValue(HKEY root, LPCWSTR path, LPCWSTR name);
    // On true, *key is an open key that the caller closes.
    bool CreateRegistryPath(HKEY root, LPCWSTR path, HKEY* key);
    bool SetRegistryString(HKEY root, LPCWSTR path, LPCWSTR name, LPCWSTR text);
    bool SetRegistryBoolean(HKEY root, LPCWSTR path, LPCWSTR name, bool value);
    bool SetRegistryDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD value);
    // capacity in wide characters, at least 1. After any call the buffer holds a text within
    // its capacity. When the key or the value is missing, a buffer that held a text is left
    // as it was (one that held none is ended at its last element).
    bool GetRegistryString(HKEY root, LPCWSTR path, LPCWSTR name, LPWSTR buffer, DWORD capacity);
    // The out-arguments are written only on true.
    bool GetRegistryBoolean(HKEY root, LPCWSTR path, LPCWSTR name, bool* value);
    bool GetRegistryDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* value);
    // True when the value exists, whatever it holds: its registry type and its size in bytes
    // go to the out-arguments. False when the key or the value is missing; the out-arguments
    // are then untouched. Tells a value that is missing from one that a reader refused.
    bool FindRegistryValue(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* type, DWORD* size);

    // The error hook: does nothing with the message.
    void LogError(LPCWSTR message);
};
