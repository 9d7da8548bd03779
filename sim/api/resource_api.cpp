// Resources of a module's .res image, and the string tables in it.
#include "sim/device/api_call.h"

using namespace sim;

namespace {

DeviceModule* ModuleOf(ApiCall& call, HMODULE module) {
    if (module == nullptr) module = call.process().module;
    return call.device().Modules().Find(module);
}

const ResourceEntry* EntryOf(DeviceModule* module, HRSRC resource) {
    if (module == nullptr || !module->resources) return nullptr;
    for (const ResourceEntry& entry : module->resources->Entries()) {
        if (reinterpret_cast<const void*>(&entry) == resource) return &entry;
    }
    return nullptr;
}

}  // namespace

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    ApiCall call("GetModuleHandleW");
    call.Detail(TextArg(moduleName));
    if (call.Failed(ERROR_MOD_NOT_FOUND)) return nullptr;
    if (moduleName == nullptr) return call.process().module;
    // A name without its extension is a library's, as LoadLibraryW takes it.
    if (HMODULE handle = call.device().Modules().Named(moduleName)) return handle;
    call.SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    ApiCall call("FindResourceW");
    call.Detail(HandleText(module) + ", " + TextArg(name) + ", " + TextArg(type));
    if (call.Failed(ERROR_RESOURCE_NAME_NOT_FOUND)) return nullptr;
    DeviceModule* owner = ModuleOf(call, module);
    if (owner == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (name == nullptr || type == nullptr || !owner->resources) {
        call.SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const ResourceKey typeKey = ResourceKey::FromWin32(type);
    const ResourceEntry* entry = owner->resources->Find(typeKey, ResourceKey::FromWin32(name));
    if (entry == nullptr) {
        // Which of the two is missing: no resource of the type at all, or none of that name.
        bool typeKnown = false;
        for (const ResourceEntry& other : owner->resources->Entries()) {
            typeKnown = typeKnown || other.type == typeKey;
        }
        call.SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND
                                    : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    ApiCall call("LoadResource");
    if (call.Failed(ERROR_RESOURCE_DATA_NOT_FOUND)) return nullptr;
    const ResourceEntry* entry = EntryOf(ModuleOf(call, module), resource);
    if (entry == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // On this platform the loaded resource is its bytes; there is no separate lock step.
    return const_cast<std::uint8_t*>(entry->data.data());
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    ApiCall call("SizeofResource");
    if (call.Failed(ERROR_RESOURCE_DATA_NOT_FOUND)) return 0;
    const ResourceEntry* entry = EntryOf(ModuleOf(call, module), resource);
    if (entry == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

// A string that does not fit is cut, with its terminator; a buffer is never touched beyond its
// capacity, nor at all when there is no such string.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    ApiCall call("LoadStringW");
    call.Detail(HandleText(instance) + ", " + std::to_string(id) + ", " +
                std::to_string(bufferMax));
    if (call.Failed(ERROR_RESOURCE_NAME_NOT_FOUND)) return 0;
    DeviceModule* module = ModuleOf(call, instance);
    if (module == nullptr || !module->resources || !module->strings) {
        call.SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    // Its length is the unit before it. Null: the module has no string block for the id.
    const WCHAR* text = module->strings->Find(id);
    if (text == nullptr) {
        call.SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const int length = text[-1];
    if (buffer == nullptr) {
        // Windows CE's form: the result is the read-only string's address (desktop Windows
        // gives 0). The device's strings lie below 2 GB so that it fits, as it does on the
        // phone's 32-bit addresses.
        const auto address = reinterpret_cast<std::uintptr_t>(text);
        return address <= 0x7FFFFFFF ? static_cast<int>(address) : 0;
    }
    if (bufferMax == 0) {
        // The desktop form: the read-only string's address goes into the buffer.
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return length;
    }
    // As Win32 counts: a capacity of one or less copies nothing and writes no terminator.
    const int copied = std::min(length, bufferMax - 1);
    for (int i = 0; i < copied; ++i) buffer[i] = text[i];
    if (copied > 0 || bufferMax > 1) buffer[std::max(copied, 0)] = 0;
    return copied;
}
