/*
 * Copies the primary screen into a 32-bit bitmap in memory, repacks its pixels and has them
 * encoded and written as a BMP. Both ways to fail, the copy and the write, return false with their
 * own text in *error. The GDI objects are released before either is reported.
 */
#include "wine/driver/screen_shot.h"

#include <windows.h>

#include <vector>

#include "wine/bitmap_file.h"
#include "wine/driver/whole_file.h"

namespace winharness {

bool SaveScreenBmp(const std::wstring& path, std::string* error) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap != nullptr;
    if (ok) {
        // The old object is put back afterwards, since a bitmap still selected into a context
        // cannot be deleted.
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
        SelectObject(memory, old);
    }
    std::vector<Pixel> pixels;
    if (ok) {
        // `bits` belongs to the bitmap, so the pixels are copied before DeleteObject. Bytes lie
        // blue, green, red, unused: pixel 1 takes bytes 6, 5, 4.
        const auto* bgrx = static_cast<const std::uint8_t*>(bits);
        pixels.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = Pixel{bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]};
        }
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!ok) {
        *error = "cannot copy the screen";
        return false;
    }
    const std::vector<std::uint8_t> file = EncodeBmp(width, height, pixels);
    ok = WriteWholeFile(path, file);
    if (!ok) *error = "cannot write the screenshot";
    return ok;
}

}  // namespace winharness
