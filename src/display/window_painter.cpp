#include "display/window_painter.h"

#include "display/temp_picture_file.h"

WindowPainter::WindowPainter(HWND window, HINSTANCE instance)
    : instance(instance),
      window(window),
      paint(),
      clientRect(),
      memoryDC(nullptr),
      paintDC(nullptr),
      loadedBitmap(nullptr),
      previousObject(nullptr) {
    paintDC = BeginPaint(window, &paint);
}

WindowPainter::~WindowPainter() {
    EndPaint(window, &paint);
}

void WindowPainter::CopyToPaint(LONG y, LONG x, HBITMAP bitmap) {
    memoryDC = CreateCompatibleDC(paintDC);
    previousObject = SelectObject(memoryDC, bitmap);
    // A block the size of the whole client area; the paint context clips what lies outside.
    BitBlt(paintDC, x, y, clientRect.right, clientRect.bottom, memoryDC, 0, 0, SRCCOPY);
    SelectObject(memoryDC, previousObject);
}

void WindowPainter::DrawLoadedBitmap(LONG y, LONG x) {
    CopyToPaint(y, x, loadedBitmap);
    DeleteObject(loadedBitmap);
    DeleteDC(memoryDC);
}

void WindowPainter::DrawPicture(LONG y, LONG x, HBITMAP bitmap) {
    GetClientRect(window, &clientRect);
    CopyToPaint(y, x, bitmap);
    DeleteDC(memoryDC);
}

void WindowPainter::DrawPictureFile(LPCWSTR path, LONG y, LONG x) {
    GetClientRect(window, &clientRect);
    loadedBitmap = SHLoadImageFile(path);
    DrawLoadedBitmap(y, x);
}

void WindowPainter::DrawBitmapResource(unsigned resourceId, LONG y, LONG x) {
    GetClientRect(window, &clientRect);
    loadedBitmap = LoadBitmapW(instance, MAKEINTRESOURCE(resourceId));
    DrawLoadedBitmap(y, x);
}

void WindowPainter::DrawImageResource(LONG y, LONG x, unsigned resourceId) {
    GetClientRect(window, &clientRect);
    loadedBitmap = SHLoadImageResource(instance, resourceId);
    DrawLoadedBitmap(y, x);
}

void WindowPainter::DrawJpgResource(unsigned resourceId) {
    // Unlike the picture store, this leaves the temporary file on the device. A file that
    // could not be written is not decoded: it may hold an older picture.
    loadedBitmap = nullptr;
    if (WriteJpgResourceToTempFile(resourceId)) loadedBitmap = SHLoadImageFile(kTempPictureFileW);
    DrawPicture(15, 15, loadedBitmap);
    DeleteObject(loadedBitmap);
}

void WindowPainter::Refresh() {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

void WindowPainter::DrawTextLine(LPCWSTR text, LONG extraBottom, LONG top, UINT format) {
    // Reread every time, so that no offset carries over into the next line.
    GetClientRect(window, &clientRect);
    clientRect.top += top;
    clientRect.bottom += extraBottom;
    DrawTextW(paintDC, text, -1, &clientRect, format);
}

void WindowPainter::DrawCenteredText(LPCWSTR text, LONG extraBottom, LONG top) {
    DrawTextLine(text, extraBottom, top, DT_CENTER | DT_SINGLELINE);
}

void WindowPainter::DrawRightText(LPCWSTR text, LONG extraBottom, LONG top) {
    DrawTextLine(text, extraBottom, top, DT_RIGHT | DT_SINGLELINE);
}
