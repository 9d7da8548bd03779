// One paint of one window: construction begins the paint, destruction ends it, and the
// operations between draw pictures and single lines of text. Positions are y first, then x.
#pragma once

#include "platform.h"

class WindowPainter {
  public:
    WindowPainter(HWND window, HINSTANCE instance);
    virtual ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    void DrawPictureFile(LPCWSTR path, LONG y, LONG x);
    void DrawBitmapResource(unsigned resourceId, LONG y, LONG x);
    void Refresh();
    void DrawCenteredText(LPCWSTR text, LONG extraBottom, LONG top);
    void DrawRightText(LPCWSTR text, LONG extraBottom, LONG top);
    void DrawImageResource(LONG y, LONG x, unsigned resourceId);
    void DrawJpgResource(unsigned resourceId);
    // The bitmap stays the caller's.
    void DrawPicture(LONG y, LONG x, HBITMAP bitmap);

  private:
    void CopyToPaint(LONG y, LONG x, HBITMAP bitmap);
    void DrawTextLine(LPCWSTR text, LONG extraBottom, LONG top, UINT format);
    void DrawLoadedBitmap(LONG y, LONG x);

    HINSTANCE instance;
    HWND window;
    PAINTSTRUCT paint;
    RECT clientRect;
    HDC memoryDC;
    HDC paintDC;
    HBITMAP loadedBitmap;
    HGDIOBJ previousObject;
};
