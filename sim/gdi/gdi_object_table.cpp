#include "sim/gdi/gdi_object_table.h"

#include <vector>

namespace sim {

namespace {

// Stock objects sit at fixed handles, one per GetStockObject index; the rest count up
// from a range of their own, low bits clear as on the platform.
constexpr std::uintptr_t kStockBase = 0x7F000000;
constexpr std::uintptr_t kDefaultBitmapHandle = kStockBase + 0x100;
constexpr std::uintptr_t kFirstHandle = 0x00800000;

GdiObject Brush(std::optional<Rgb> colour) {
    GdiObject object;
    object.kind = GdiKind::Brush;
    object.colour = colour;
    return object;
}

GdiObject OfKind(GdiKind kind) {
    GdiObject object;
    object.kind = kind;
    return object;
}

std::uintptr_t Value(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

GdiObjectTable::GdiObjectTable() : next_(kFirstHandle) {
    // The platform's stock brushes and their colours.
    AddStock(WHITE_BRUSH, Brush(kWhite));
    AddStock(LTGRAY_BRUSH, Brush(MakeRgb(0xC0, 0xC0, 0xC0)));
    AddStock(GRAY_BRUSH, Brush(MakeRgb(0x80, 0x80, 0x80)));
    AddStock(DKGRAY_BRUSH, Brush(MakeRgb(0x40, 0x40, 0x40)));
    AddStock(BLACK_BRUSH, Brush(kBlack));
    AddStock(NULL_BRUSH, Brush(std::nullopt));
    // White, black and null pens (6 to 8); fonts 10 to 14, 16 and 17; the palette 15.
    for (int index : {6, 7, 8}) AddStock(index, OfKind(GdiKind::Pen));
    for (int index : {10, 11, 12, 13, 14, 16, 17}) AddStock(index, OfKind(GdiKind::Font));
    AddStock(15, OfKind(GdiKind::Palette));

    GdiObject bitmap = OfKind(GdiKind::Bitmap);
    bitmap.stock = true;
    bitmap.pixels = Surface(1, 1, kBlack);
    bitmap.monochrome = true;
    objects_[kDefaultBitmapHandle] = std::move(bitmap);
    defaultBitmap_ = reinterpret_cast<HGDIOBJ>(kDefaultBitmapHandle);
}

HGDIOBJ GdiObjectTable::AddStock(int index, GdiObject object) {
    object.stock = true;
    object.pid = 0;
    std::uintptr_t value = kStockBase + static_cast<std::uintptr_t>(index) * 4;
    objects_[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

HGDIOBJ GdiObjectTable::Stock(int index) const {
    if (index < 0 || index > 17) return nullptr;
    std::uintptr_t value = kStockBase + static_cast<std::uintptr_t>(index) * 4;
    return objects_.contains(value) ? reinterpret_cast<HGDIOBJ>(value) : nullptr;
}

GdiObject* GdiObjectTable::Find(HGDIOBJ handle) {
    auto it = objects_.find(Value(handle));
    return it == objects_.end() ? nullptr : &it->second;
}

const GdiObject* GdiObjectTable::Find(HGDIOBJ handle) const {
    auto it = objects_.find(Value(handle));
    return it == objects_.end() ? nullptr : &it->second;
}

GdiObject* GdiObjectTable::Find(HGDIOBJ handle, GdiKind kind) {
    GdiObject* object = Find(handle);
    return object != nullptr && object->kind == kind ? object : nullptr;
}

GdiObject* GdiObjectTable::FindDc(HGDIOBJ handle) {
    GdiObject* object = Find(handle);
    return object != nullptr && object->IsDc() ? object : nullptr;
}

HGDIOBJ GdiObjectTable::Add(GdiObject object) {
    std::uintptr_t value = next_;
    next_ += 4;
    objects_[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

HBRUSH GdiObjectTable::AddBrush(std::uint32_t pid, Rgb colour) {
    GdiObject object = Brush(colour);
    object.pid = pid;
    return static_cast<HBRUSH>(Add(std::move(object)));
}

HBITMAP GdiObjectTable::AddBitmap(std::uint32_t pid, Surface pixels) {
    GdiObject bitmap = OfKind(GdiKind::Bitmap);
    bitmap.pid = pid;
    bitmap.pixels = std::move(pixels);
    return static_cast<HBITMAP>(Add(std::move(bitmap)));
}

HDC GdiObjectTable::AddMemoryDc(std::uint32_t pid) {
    GdiObject dc = OfKind(GdiKind::MemoryDc);
    dc.pid = pid;
    dc.bitmap = defaultBitmap_;
    dc.brush = Stock(WHITE_BRUSH);
    dc.pen = Stock(7);  // BLACK_PEN
    dc.font = Stock(SYSTEM_FONT);
    return static_cast<HDC>(Add(std::move(dc)));
}

HDC GdiObjectTable::AddWindowDc(std::uint32_t pid, HWND window) {
    GdiObject dc = OfKind(GdiKind::WindowDc);
    dc.pid = pid;
    dc.window = window;
    dc.brush = Stock(WHITE_BRUSH);
    dc.pen = Stock(7);
    dc.font = Stock(SYSTEM_FONT);
    return static_cast<HDC>(Add(std::move(dc)));
}

HDC GdiObjectTable::AddPaintDc(std::uint32_t pid, HWND window, RectRegion clip) {
    HDC handle = AddWindowDc(pid, window);
    GdiObject& dc = objects_[Value(handle)];
    dc.kind = GdiKind::PaintDc;
    dc.clip = std::move(clip);
    return handle;
}

HGDIOBJ GdiObjectTable::Select(HDC dcHandle, HGDIOBJ handle, DWORD* error) {
    GdiObject* dc = FindDc(dcHandle);
    GdiObject* object = Find(handle);
    if (dc == nullptr || object == nullptr || object->IsDc()) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
        case GdiKind::Bitmap:
            // Only a memory DC holds a bitmap, and a bitmap is held by one DC at a time.
            if (dc->kind != GdiKind::MemoryDc) {
                *error = ERROR_INVALID_PARAMETER;
                return nullptr;
            }
            if (handle == dc->bitmap) return handle;
            if (object->selectedInto != nullptr) {
                *error = ERROR_INVALID_PARAMETER;
                return nullptr;
            }
            if (GdiObject* previous = Find(dc->bitmap)) previous->selectedInto = nullptr;
            if (handle != defaultBitmap_) object->selectedInto = dcHandle;
            slot = &dc->bitmap;
            break;
        case GdiKind::Brush:
            slot = &dc->brush;
            break;
        case GdiKind::Pen:
            slot = &dc->pen;
            break;
        case GdiKind::Font:
            slot = &dc->font;
            break;
        default:
            // Palettes go in with SelectPalette.
            *error = ERROR_INVALID_PARAMETER;
            return nullptr;
    }
    HGDIOBJ previous = *slot;
    *slot = handle;
    return previous;
}

bool GdiObjectTable::DeleteDc(HDC handle, DWORD* error) {
    const GdiObject* dc = Find(handle, GdiKind::MemoryDc);
    if (dc == nullptr) {
        // A paint DC is released by EndPaint, a window DC by ReleaseDC.
        *error = ERROR_INVALID_HANDLE;
        return false;
    }
    Remove(handle);
    return true;
}

bool GdiObjectTable::DeleteObject(HGDIOBJ handle, DWORD* error) {
    const GdiObject* object = Find(handle);
    if (object == nullptr || object->IsDc()) {
        *error = ERROR_INVALID_HANDLE;
        return false;
    }
    if (object->stock) return true;
    if (IsSelected(handle)) return false;
    Remove(handle);
    return true;
}

void GdiObjectTable::EndPaintDc(HDC handle) {
    if (Find(handle, GdiKind::PaintDc) != nullptr) Remove(handle);
}

bool GdiObjectTable::ReleaseWindowDc(HDC handle) {
    if (Find(handle, GdiKind::WindowDc) == nullptr) return false;
    Remove(handle);
    return true;
}

bool GdiObjectTable::IsSelected(HGDIOBJ handle) const {
    for (const auto& [value, object] : objects_) {
        if (!object.IsDc()) continue;
        if (object.bitmap == handle || object.brush == handle || object.pen == handle ||
            object.font == handle) {
            return true;
        }
    }
    return false;
}

void GdiObjectTable::Remove(HGDIOBJ handle) {
    auto it = objects_.find(Value(handle));
    if (it == objects_.end()) return;
    objects_.erase(it);
    for (auto& [value, object] : objects_) {
        // A DC that goes lets go of its bitmap.
        if (object.kind == GdiKind::Bitmap && object.selectedInto == handle) {
            object.selectedInto = nullptr;
        }
        // An object that goes (only when its process ends) leaves the DCs of other
        // processes holding their defaults.
        if (object.IsDc()) {
            if (object.bitmap == handle) object.bitmap = defaultBitmap_;
            if (object.brush == handle) object.brush = Stock(WHITE_BRUSH);
            if (object.pen == handle) object.pen = Stock(7);
            if (object.font == handle) object.font = Stock(SYSTEM_FONT);
        }
    }
}

void GdiObjectTable::ReleaseAllOf(std::uint32_t pid) {
    std::vector<HGDIOBJ> owned;
    for (const auto& [value, object] : objects_) {
        if (!object.stock && object.pid == pid) owned.push_back(reinterpret_cast<HGDIOBJ>(value));
    }
    for (HGDIOBJ handle : owned) Remove(handle);
}

std::size_t GdiObjectTable::CountOf(std::uint32_t pid) const {
    std::size_t count = 0;
    for (const auto& [value, object] : objects_) {
        if (!object.stock && object.pid == pid) ++count;
    }
    return count;
}

}  // namespace sim
