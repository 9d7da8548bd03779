// Loading pictures into new bitmaps: bitmap resources (LoadBitmapW), image files and image
// resources of the shell (SHLoadImageFile, SHLoadImageResource). The caller releases each
// bitmap with DeleteObject.
#include "sim/device/api_call.h"
#include "sim/gdi/dib_decoder.h"
#include "sim/gdi/jpeg_decoder.h"

using namespace sim;

namespace {

// The platform's code for data that is not what it claims to be.
constexpr DWORD kErrorInvalidData = 13;

const DeviceModule* ModuleOf(ApiCall& call, HINSTANCE instance) {
    return call.device().Modules().Find(instance);
}

const ResourceEntry* FindEntry(const DeviceModule* module, const ResourceKey& type,
                               const ResourceKey& name) {
    if (module == nullptr || !module->resources) return nullptr;
    return module->resources->Find(type, name);
}

// Whether a bitmap that is not there is missing by its name or with its whole type.
bool HasBitmaps(const DeviceModule* module) {
    if (module == nullptr || !module->resources) return true;
    for (const ResourceEntry& entry : module->resources->Entries()) {
        if (entry.type == ResourceKey::Number(kResourceTypeBitmap)) return true;
    }
    return false;
}

HBITMAP AddBitmap(ApiCall& call, std::optional<Surface> pixels) {
    if (!pixels) {
        call.SetLastError(kErrorInvalidData);
        return nullptr;
    }
    HBITMAP bitmap = call.device().GdiObjects().AddBitmap(call.pid(), std::move(*pixels));
    // Numbered in the order the process decoded them, so observers can tell pictures apart.
    call.device().GdiObjects().Find(bitmap)->pictureNumber = call.process().picturesDecoded++;
    return bitmap;
}

}  // namespace

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    ApiCall call("LoadBitmapW");
    call.Detail(HandleText(instance) + ", " + TextArg(name));
    if (call.Failed(ERROR_RESOURCE_NAME_NOT_FOUND)) return nullptr;
    // A null instance names the system's own bitmaps, of which the device has none.
    const ResourceEntry* entry =
        name == nullptr
            ? nullptr
            : FindEntry(ModuleOf(call, instance), ResourceKey::Number(kResourceTypeBitmap),
                        ResourceKey::FromWin32(name));
    if (entry == nullptr) {
        call.SetLastError(HasBitmaps(ModuleOf(call, instance)) ? ERROR_RESOURCE_NAME_NOT_FOUND
                                                               : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return AddBitmap(call, DecodeDib(entry->data));
}

HBITMAP WINAPI SHLoadImageFile(LPCWSTR fileName) {
    ApiCall call("SHLoadImageFile");
    call.Detail(TextArg(fileName));
    if (call.Failed(ERROR_FILE_NOT_FOUND)) return nullptr;
    if (fileName == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DeviceFiles& files = call.device().Files();
    ResolvedPath path = files.Resolve(fileName);
    if (!path.ok()) {
        call.SetLastError(path.error);
        return nullptr;
    }
    if (!DeviceFiles::IsFile(path)) {
        call.SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The device's loader knows JPEG only.
    return AddBitmap(call, DecodeJpegFile(path.host));
}

HBITMAP WINAPI SHLoadImageResource(HINSTANCE instance, UINT id) {
    ApiCall call("SHLoadImageResource");
    call.Detail(HandleText(instance) + ", " + std::to_string(id));
    if (call.Failed(ERROR_RESOURCE_NAME_NOT_FOUND)) return nullptr;
    // As on the platform, images are looked for under the resource type "GIF" only, whatever
    // their content; the device decodes JPEG content.
    const ResourceEntry* entry = FindEntry(ModuleOf(call, instance), ResourceKey::Name(u"GIF"),
                                           ResourceKey::Number(static_cast<std::uint16_t>(id)));
    if (entry == nullptr) {
        call.SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return AddBitmap(call, DecodeJpeg(entry->data));
}
