// SHLoadImageFile and SHLoadImageResource: pictures decoded by GDI+, which Wine has, into
// bitmaps the program selects and copies as it would on the phone.
//
// The flat GDI+ functions are declared here: the C++ headers of GDI+ need exceptions and RTTI
// that the layer is built without.
#include "layer.h"

// After layer.h: the streams are left out of the lean Windows headers.
#include <objbase.h>

namespace {

typedef struct GpImageTag GpImage;  // an opaque GDI+ image (bitmaps are images)

struct GdiplusStartupInput {
    UINT32 version;
    void* debugEventCallback;
    BOOL suppressBackgroundThread;
    BOOL suppressExternalCodecs;
};

extern "C" {
int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
int WINAPI GdipCreateBitmapFromFile(const WCHAR* fileName, GpImage** bitmap);
int WINAPI GdipCreateBitmapFromStream(IStream* stream, GpImage** bitmap);
int WINAPI GdipCreateHBITMAPFromBitmap(GpImage* bitmap, HBITMAP* result, DWORD background);
int WINAPI GdipDisposeImage(GpImage* image);
}

constexpr int kGdiplusOk = 0;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;

// Started once for the whole run; the program never stops needing pictures.
bool GdiplusReady() {
    static const bool ready = [] {
        ULONG_PTR token = 0;
        const GdiplusStartupInput input = {1, nullptr, FALSE, FALSE};
        return GdiplusStartup(&token, &input, nullptr) == kGdiplusOk;
    }();
    return ready;
}

// The pictures made so far, in order, for the popup events.
constexpr int kPictureSlots = 64;
HBITMAP madePictures[kPictureSlots] = {};
int madeCount = 0;
SRWLOCK picturesLock = SRWLOCK_INIT;

HBITMAP Numbered(HBITMAP bitmap) {
    AcquireSRWLockExclusive(&picturesLock);
    if (madeCount < kPictureSlots) madePictures[madeCount++] = bitmap;
    ReleaseSRWLockExclusive(&picturesLock);
    return bitmap;
}

// The bitmap of a decoded image, which is let go of; null with ERROR_INVALID_DATA when the
// data was no picture.
HBITMAP BitmapOf(int created, GpImage* image) {
    if (created != kGdiplusOk || image == nullptr) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HBITMAP bitmap = nullptr;
    const int converted = GdipCreateHBITMAPFromBitmap(image, &bitmap, kOpaqueWhite);
    GdipDisposeImage(image);
    if (converted != kGdiplusOk || bitmap == nullptr) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Numbered(bitmap);
}

}  // namespace

namespace desktop {

int PictureNumber(HBITMAP bitmap) {
    int number = -1;
    AcquireSRWLockShared(&picturesLock);
    // The latest first: a deleted bitmap's handle may come back for a newer one.
    for (int i = madeCount - 1; i >= 0; --i) {
        if (madePictures[i] == bitmap) {
            number = i;
            break;
        }
    }
    ReleaseSRWLockShared(&picturesLock);
    return number;
}

}  // namespace desktop

extern "C" {

HBITMAP WINAPI SHLoadImageFile(LPCWSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD attributes = GetFileAttributesW(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!GdiplusReady()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GpImage* image = nullptr;
    const int created = GdipCreateBitmapFromFile(fileName, &image);
    return BitmapOf(created, image);
}

// As on the phone, images are looked for under the resource type "GIF", whatever their content.
HBITMAP WINAPI SHLoadImageResource(HINSTANCE instance, UINT id) {
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), L"GIF");
    HGLOBAL loaded = resource == nullptr ? nullptr : LoadResource(instance, resource);
    const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
    if (bytes == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!GdiplusReady()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A stream of its own over a copy: the stream frees the copy when it is released.
    const DWORD size = SizeofResource(instance, resource);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* target = copy == nullptr ? nullptr : GlobalLock(copy);
    if (target == nullptr) {
        if (copy != nullptr) GlobalFree(copy);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    CopyMemory(target, bytes, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        GlobalFree(copy);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GpImage* image = nullptr;
    const int created = GdipCreateBitmapFromStream(stream, &image);
    HBITMAP bitmap = BitmapOf(created, image);
    stream->Release();
    return bitmap;
}

}  // extern "C"
