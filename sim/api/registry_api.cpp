// Registry operations: key handles of the calling process over the device's registry store.
// Like the platform's, they return their error code and leave the thread's last error alone.
//
// A change is on disk before its call returns, but it goes there without the device lock, so
// that a slow disk stalls only the caller. Its event goes out before the store lets another
// change in, so that the transcript has the changes in the order they were saved.
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "sim/device/api_call.h"
#include "sim/kernel/registry_key_object.h"
#include "sim/registry/registry_names.h"
#include "sim/text/event_names.h"

using namespace sim;

namespace {

constexpr LONG kErrorNoAccess = 998;  // ERROR_NOACCESS: data that cannot be read

// A predefined root is named by the low 32 bits of its handle, however they were widened: the
// headers sign-extend them, and Wine takes them zero-extended too.
std::optional<std::uint32_t> PredefinedRoot(HKEY handle) {
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
    if (low >= kRootClassesRoot && low < kRootClassesRoot + kRootCount) return low;
    return std::nullopt;
}

bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

char16_t UnitAt(const BYTE* data, std::size_t index) {
    char16_t unit = 0;
    std::memcpy(&unit, data + index * sizeof unit, sizeof unit);
    return unit;
}

// Text given without its terminator, which follows it: the size counts it, as the platform's
// callers who forget it expect.
DWORD WithTerminatorCounted(const BYTE* data, DWORD size) {
    const std::size_t units = size / sizeof(char16_t);
    if (units == 0 || UnitAt(data, units - 1) == 0 || UnitAt(data, units) != 0) return size;
    return size + static_cast<DWORD>(sizeof(char16_t));
}

// Unterminated text read into a buffer with room for one more unit gets a terminator there,
// which the size does not count.
void TerminateText(std::span<std::uint8_t> buffer, DWORD size) {
    const std::size_t units = size / sizeof(char16_t);
    if (units == 0 || UnitAt(buffer.data(), units - 1) == 0) return;
    if (buffer.size() < (units + 1) * sizeof(char16_t)) return;
    const char16_t terminator = 0;
    std::memcpy(buffer.data() + units * sizeof terminator, &terminator, sizeof terminator);
}

std::string KeyText(HKEY handle) {
    if (std::optional<std::uint32_t> root = PredefinedRoot(handle)) return RegistryRootName(*root);
    return HandleText(handle);
}

std::string MaskText(REGSAM mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(mask));
    return text;
}

// The key that a handle names for the calling process: a predefined root, or one of the
// process's own open keys.
//
// Windows CE does not support the access mask of RegOpenKeyEx and RegCreateKeyEx, so a key
// handle allows every operation whatever mask it was opened with (desktop Windows checks it).
std::optional<KeyId> Resolve(ApiCall& call, HKEY handle) {
    if (std::optional<std::uint32_t> root = PredefinedRoot(handle)) {
        return RegistryStore::RootKey(*root);
    }
    auto object = call.device().Handles().GetAs<RegistryKeyObject>(handle, call.pid());
    if (!object) return std::nullopt;
    return object->key;
}

HKEY AddKeyHandle(ApiCall& call, KeyId key) {
    auto object = std::make_shared<RegistryKeyObject>();
    object->key = key;
    return static_cast<HKEY>(call.device().Handles().Add(object, call.pid()));
}

std::u16string_view Text(LPCWSTR text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// An injected fault fails the call with the fault's code (or `usual`) and, as every registry
// operation, leaves the last error as it was.
std::optional<LONG> InjectedFailure(ApiCall& call, LONG usual) {
    const DWORD before = call.thread().lastError;
    if (!call.Failed(static_cast<DWORD>(usual))) return std::nullopt;
    const auto code = static_cast<LONG>(call.thread().lastError);
    call.SetLastError(before);
    return code;
}

// The transcript's form of written data: the text of a string, the number of a 32-bit word,
// hex digits for anything else.
EventValue DataText(DWORD type, std::span<const std::uint8_t> data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0) break;
            text += c;
        }
        return Narrow(text);
    }
    if (type == REG_DWORD && data.size() == 4) {
        return static_cast<std::int64_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                         (static_cast<std::uint32_t>(data[3]) << 24));
    }
    std::string hex;
    for (std::uint8_t b : data) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

std::vector<std::pair<std::string, EventValue>> WhereFields(const KeyLocation& where) {
    return {{"root", std::string(RegistryRootName(where.root))}, {"key", Narrow(where.path)}};
}

// A change of the store made by a platform call: its waiting and saving as host work, away
// from the device lock; `saved`, when given, back under it.
ChangeHooks AsHostWork(ApiCall& call, std::function<void(const KeyLocation&)> saved = {}) {
    return {[&call](const std::function<void()>& change) { call.HostWork(change); },
            std::move(saved)};
}

}  // namespace

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD,
                            REGSAM desired, LPSECURITY_ATTRIBUTES, PHKEY result,
                            LPDWORD disposition) {
    ApiCall call("RegCreateKeyExW");
    // The class is kept by no key here, but the trace shows what was asked.
    const std::string detail =
        KeyText(key) + ", " + TextArg(subKey) + ", " + TextArg(keyClass) + ", " + MaskText(desired);
    call.Detail(detail);
    if (result == nullptr) return ERROR_BADKEY;
    if (reserved != 0) return ERROR_INVALID_PARAMETER;  // the result left as it was
    *result = nullptr;
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> base = Resolve(call, key);
    if (!base) return ERROR_INVALID_HANDLE;
    RegistryStore& registry = call.device().Registry();
    const KeyCreateResult created = registry.CreateKey(*base, Text(subKey), AsHostWork(call));
    if (created.status != kErrorSuccess) return created.status;
    *result = AddKeyHandle(call, created.key);
    if (disposition != nullptr) *disposition = static_cast<DWORD>(created.disposition);
    call.Detail(detail + " -> " + HandleText(*result));
    return ERROR_SUCCESS;
}

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    ApiCall call("RegOpenKeyExW");
    const std::string detail = KeyText(key) + ", " + TextArg(subKey) + ", " + MaskText(desired);
    call.Detail(detail);
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> base = Resolve(call, key);
    if (!base) return ERROR_INVALID_HANDLE;
    // Opening never creates a key.
    const KeyOpenResult opened = call.device().Registry().OpenKey(*base, Text(subKey));
    if (opened.status != kErrorSuccess) return opened.status;
    *result = AddKeyHandle(call, opened.key);
    call.Detail(detail + " -> " + HandleText(*result));
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD dataSize) {
    ApiCall call("RegQueryValueExW");
    call.Detail(KeyText(key) + ", " + TextArg(valueName) + ", " +
                (dataSize == nullptr ? std::string("NULL") : std::to_string(*dataSize)));
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> opened = Resolve(call, key);
    if (!opened) return ERROR_INVALID_HANDLE;
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Too small a buffer: ERROR_MORE_DATA with the size needed, the buffer as it was.
    const std::span<std::uint8_t> buffer(data, data == nullptr ? 0 : *dataSize);
    DWORD storedType = 0;
    const LONG status = call.device().Registry().QueryValue(*opened, {}, Text(valueName),
                                                            &storedType, buffer, dataSize);
    if (type != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        *type = storedType;
    }
    if (status == ERROR_SUCCESS && data != nullptr && IsText(storedType)) {
        TerminateText(buffer, *dataSize);
    }
    return status;
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                           DWORD dataSize) {
    ApiCall call("RegSetValueExW");
    call.Detail(KeyText(key) + ", " + TextArg(valueName) + ", " + std::to_string(type) + ", " +
                std::to_string(dataSize));
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> opened = Resolve(call, key);
    if (!opened) return ERROR_INVALID_HANDLE;
    if (data == nullptr && dataSize != 0) return kErrorNoAccess;
    if (data != nullptr && IsText(type)) dataSize = WithTerminatorCounted(data, dataSize);
    const std::span<const std::uint8_t> bytes(data, data == nullptr ? 0 : dataSize);
    return call.device().Registry().SetValue(
        *opened, {}, Text(valueName), type, bytes, AsHostWork(call, [&](const KeyLocation& where) {
            auto fields = WhereFields(where);
            fields.emplace_back("value", Narrow(Text(valueName)));
            fields.emplace_back("type", std::int64_t{type});
            fields.emplace_back("data", DataText(type, bytes));
            call.device().Emit(events::kRegistryWrite, std::move(fields));
        }));
}

LONG WINAPI RegCloseKey(HKEY key) {
    ApiCall call("RegCloseKey");
    call.Detail(KeyText(key));
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_INVALID_HANDLE)) return *failure;
    if (PredefinedRoot(key)) return ERROR_SUCCESS;  // the roots are never closed
    // Any handle of the process closes, a key or not, as with CloseHandle (Wine shows it).
    if (!call.device().Handles().Close(key, call.pid())) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    ApiCall call("RegDeleteKeyW");
    call.Detail(KeyText(key) + ", " + TextArg(subKey));
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> base = Resolve(call, key);
    if (!base) return ERROR_INVALID_HANDLE;
    // An empty path deletes the key itself; no path at all is refused.
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    // Where the key was, in its stored spelling, for the transcript.
    return call.device().Registry().DeleteKey(
        *base, Text(subKey), AsHostWork(call, [&](const KeyLocation& where) {
            call.device().Emit(events::kRegistryDelete, WhereFields(where));
        }));
}

LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    ApiCall call("RegDeleteValueW");
    call.Detail(KeyText(key) + ", " + TextArg(valueName));
    if (std::optional<LONG> failure = InjectedFailure(call, ERROR_ACCESS_DENIED)) return *failure;
    std::optional<KeyId> opened = Resolve(call, key);
    if (!opened) return ERROR_INVALID_HANDLE;
    return call.device().Registry().DeleteValue(
        *opened, {}, Text(valueName), AsHostWork(call, [&](const KeyLocation& where) {
            auto fields = WhereFields(where);
            fields.emplace_back("value", Narrow(Text(valueName)));
            call.device().Emit(events::kRegistryDelete, std::move(fields));
        }));
}
