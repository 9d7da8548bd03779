// Resources of a module's .res image, and the string tables in it.
#include "sim/api/api_call.h"

using namespace sim;

namespace {

DeviceModule* ModuleOf(ApiCall& call, HMODULE module) {
    if (module == nullptr) module = call.process().module;
    auto it = call.device().modules.find(module);
    return it == call.device().modules.end() ? nullptr : &it->second;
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
    if (moduleName == nullptr) return call.process().module;
    for (const auto& [handle, module] : call.device().modules) {
        if (EqualsIgnoringCase(module.name, moduleName)) return handle;
    }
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
    const ResourceEntry* entry =
        owner->resources->Find(ResourceKey::FromWin32(type), ResourceKey::FromWin32(name));
    if (entry == nullptr) {
        call.SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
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
    const ResourceEntry* entry = EntryOf(ModuleOf(call, module), resource);
    if (entry == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    ApiCall call("LoadStringW");
    call.Detail(HandleText(instance) + ", " + std::to_string(id) + ", " +
                std::to_string(bufferMax));
    if (call.Failed(ERROR_RESOURCE_NAME_NOT_FOUND)) {
        if (buffer != nullptr && bufferMax > 0) buffer[0] = 0;
        return 0;
    }
    DeviceModule* module = ModuleOf(call, instance);
    std::optional<std::u16string_view> text;
    if (module != nullptr && module->resources) text = module->resources->String(id);
    if (buffer == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bufferMax == 0) {
        // The platform's form for a read-only pointer to the string itself.
        if (!text) return 0;
        *reinterpret_cast<const WCHAR**>(buffer) = text->data();
        return static_cast<int>(text->size());
    }
    if (!text || text->empty()) {
        buffer[0] = 0;
        call.SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Cut to fit, with its terminator.
    std::size_t copied = std::min(text->size(), static_cast<std::size_t>(bufferMax - 1));
    for (std::size_t i = 0; i < copied; ++i) buffer[i] = (*text)[i];
    buffer[copied] = 0;
    return static_cast<int>(copied);
}
