// The device's drawing objects: bitmaps, brushes, pens, fonts, palettes and drawing
// contexts, in one table that the device keeps under its lock.
//
// Handles are device-wide. Each object belongs to the process that made it and goes when
// that process ends; the stock objects belong to the device and are never freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "platform.h"
#include "sim/gdi/rect_region.h"
#include "sim/gdi/surface.h"

namespace sim {

// A paint DC comes from BeginPaint, a window DC from GetDC; both draw into a window.
enum class GdiKind { Bitmap, Brush, Pen, Font, Palette, MemoryDc, PaintDc, WindowDc };

struct GdiObject {
    GdiKind kind = GdiKind::Bitmap;
    std::uint32_t pid = 0;  // the owner; 0 for a stock object
    bool stock = false;

    // Bitmap: its pixels, and the memory DC it is selected into.
    Surface pixels;
    HDC selectedInto = nullptr;
    // A bitmap decoded from a picture: how many the process had decoded before it; else -1.
    int pictureNumber = -1;
    // A bitmap of one bit a pixel: its pixels are black or white.
    bool monochrome = false;

    // Brush: what it paints; nothing for the null brush.
    std::optional<Rgb> colour;

    // Drawing contexts: what is selected into them. A paint or window DC draws into its
    // window's surface (a window DC of no window is the screen's) and holds no bitmap; a
    // memory DC draws into the bitmap it holds.
    HWND window = nullptr;
    // Where the DC may draw: a paint DC only in the update region it began with.
    std::optional<RectRegion> clip;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    Rgb textColour = kBlack;
    Rgb textBackground = kWhite;
    bool opaqueText = true;

    bool IsDc() const {
        return kind == GdiKind::MemoryDc || kind == GdiKind::PaintDc || kind == GdiKind::WindowDc;
    }
    bool DrawsIntoWindow() const { return kind == GdiKind::PaintDc || kind == GdiKind::WindowDc; }
};

// Not synchronised: the device calls it under its lock.
class GdiObjectTable {
  public:
    GdiObjectTable();

    // GetStockObject's object for `index`, or null when the device has none.
    HGDIOBJ Stock(int index) const;
    // The 1 x 1 bitmap a new memory DC holds; any number of DCs may hold it at once.
    HGDIOBJ DefaultBitmap() const { return defaultBitmap_; }

    GdiObject* Find(HGDIOBJ handle);
    const GdiObject* Find(HGDIOBJ handle) const;
    // The object if it is of `kind`, else null.
    GdiObject* Find(HGDIOBJ handle, GdiKind kind);
    GdiObject* FindDc(HGDIOBJ handle);

    HBITMAP AddBitmap(std::uint32_t pid, Surface pixels);
    HBRUSH AddBrush(std::uint32_t pid, Rgb colour);
    HDC AddMemoryDc(std::uint32_t pid);
    HDC AddPaintDc(std::uint32_t pid, HWND window, RectRegion clip);
    HDC AddWindowDc(std::uint32_t pid, HWND window);

    // SelectObject: puts `object` into `dc` and answers what it displaced, or null with
    // *error set when `object` cannot go there (a bitmap into a paint DC or into a second
    // DC, a palette, a DC, a handle that is no object).
    HGDIOBJ Select(HDC dc, HGDIOBJ object, DWORD* error);
    // DeleteDC: releases the DC and its hold on its bitmap.
    bool DeleteDc(HDC dc, DWORD* error);
    // DeleteObject: frees the object, unless it is selected into a DC (false) or a stock
    // object (true, and it stays).
    bool DeleteObject(HGDIOBJ object, DWORD* error);
    // A paint DC ends with its paint.
    void EndPaintDc(HDC dc);
    // ReleaseDC: frees a window DC; false for anything else.
    bool ReleaseWindowDc(HDC dc);

    // The process has ended: its objects go.
    void ReleaseAllOf(std::uint32_t pid);
    std::size_t CountOf(std::uint32_t pid) const;

  private:
    HGDIOBJ Add(GdiObject object);
    HGDIOBJ AddStock(int index, GdiObject object);
    // Whether any DC holds `object`.
    bool IsSelected(HGDIOBJ object) const;
    void Remove(HGDIOBJ handle);

    std::map<std::uintptr_t, GdiObject> objects_;
    std::uintptr_t next_;
    HGDIOBJ defaultBitmap_ = nullptr;
};

}  // namespace sim
