/*
 * Takes a JPEG out of a program file's resources, decodes it through SHLoadImageFile and saves the
 * pixels as a BMP. The picture passes through a temporary file beside the target, because the
 * decoder takes a path. Each stage that fails returns false with its own text in *error.
 */
#include "wine/driver/wine_banner.h"

#include <windows.h>

#include <vector>

#include "platform_windows.h"
#include "wine/bitmap_file.h"
#include "wine/driver/whole_file.h"

namespace winharness {

namespace {

// The picture's bytes from the program's resources, in a file of their own, as the program
// hands its pictures to SHLoadImageFile.
bool WritePictureFile(const std::wstring& program, unsigned id, const std::wstring& file) {
    // Mapped as data only, so none of the program's code runs.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return false;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"JPG");
    HGLOBAL loaded = resource == nullptr ? nullptr : LoadResource(module, resource);
    const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
    bool ok = false;
    if (bytes != nullptr) {
        HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const DWORD size = SizeofResource(module, resource);
        ok = out != INVALID_HANDLE_VALUE && WriteFile(out, bytes, size, &written, nullptr) &&
             written == size;
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    }
    // The resource's bytes lie inside the mapped module, so it is freed only after they are
    // written.
    FreeLibrary(module);
    return ok;
}

}  // namespace

bool SaveDecodedPicture(const std::wstring& program, unsigned id, const std::wstring& bmp,
                        std::string* error) {
    // For a target a.bmp this is a.bmp.jpg; it is deleted right after decoding, whether that
    // worked or not.
    const std::wstring jpeg = bmp + L".jpg";
    if (!WritePictureFile(program, id, jpeg)) {
        *error = "no picture " + std::to_string(id) + " in the program";
        return false;
    }
    HBITMAP picture = SHLoadImageFile(jpeg.c_str());
    DeleteFileW(jpeg.c_str());
    BITMAP size = {};
    // Also fills in the width and height that the buffer and header below are sized from.
    if (picture == nullptr || GetObjectW(picture, sizeof size, &size) == 0) {
        *error = "the picture does not decode";
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = -size.bmHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel leave no row padding: 10 by 5 pixels take 200 bytes.
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(size.bmWidth) * size.bmHeight * 4);
    HDC screen = GetDC(nullptr);
    // Converts from whatever format the decoder chose to the 32 bits asked for, and returns the
    // number of rows copied; fewer than the height counts as a failure.
    const int rows =
        GetDIBits(screen, picture, 0, size.bmHeight, bgrx.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(picture);
    if (rows != size.bmHeight) {
        *error = "the picture's pixels cannot be read";
        return false;
    }
    std::vector<Pixel> pixels(bgrx.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The source order is blue, green, red, unused, so pixel 2 takes bytes 10, 9 and 8.
        pixels[i] = Pixel{bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]};
    }
    const std::vector<std::uint8_t> file = EncodeBmp(size.bmWidth, size.bmHeight, pixels);
    const bool ok = WriteWholeFile(bmp, file);
    if (!ok) *error = "cannot write the decoded picture";
    return ok;
}

}  // namespace winharness
