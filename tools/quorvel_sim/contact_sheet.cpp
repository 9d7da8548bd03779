/*
 * Lays the screenshots out on one surface as a grid of equal cells, filled row by row. A first
 * pass finds the widest and the tallest shot, which fix the cell size; a second paints each frame,
 * shot and caption.
 */
#include "tools/quorvel_sim/contact_sheet.h"

#include <algorithm>

#include "sim/gdi/device_font.h"
#include "sim/text/unicode_text.h"

namespace runner {

namespace {

constexpr int kMargin = 12;
constexpr int kLargestFont = 13;
constexpr int kSmallestFont = 8;
constexpr int kCaptionHeight = 26;
constexpr sim::Rgb kBackground = sim::MakeRgb(0xE6, 0xE8, 0xEB);
constexpr sim::Rgb kFrame = sim::MakeRgb(0x5F, 0x66, 0x6E);
constexpr sim::Rgb kCaption = sim::MakeRgb(0x20, 0x24, 0x28);

}  // namespace

sim::Surface ContactSheet(const std::vector<SheetPicture>& pictures, int columns) {
    // Also keeps zero out of the divisions by `columns` below.
    if (pictures.empty() || columns < 1) return sim::Surface();
    int cellWidth = 0;
    int shotHeight = 0;
    for (const SheetPicture& picture : pictures) {
        cellWidth = std::max(cellWidth, picture.shot.Width());
        shotHeight = std::max(shotHeight, picture.shot.Height());
    }
    const int count = static_cast<int>(pictures.size());
    const int across = std::min(columns, count);
    // Rounded up, so that a part-filled last row counts: 8 pictures in 6 columns give (8 + 5) / 6
    // = 2 rows.
    const int rows = (count + columns - 1) / columns;
    const int cellHeight = shotHeight + 2 + kCaptionHeight;
    sim::Surface sheet(kMargin + across * (cellWidth + 2 + kMargin),
                       kMargin + rows * (cellHeight + kMargin), kBackground);
    for (int i = 0; i < count; ++i) {
        const SheetPicture& picture = pictures[static_cast<std::size_t>(i)];
        const int left = kMargin + (i % columns) * (cellWidth + 2 + kMargin);
        const int top = kMargin + (i / columns) * (cellHeight + kMargin);
        // The frame is a filled rectangle one pixel larger on each side; the shot then covers all
        // but its edge, so the fill must come first.
        sheet.Fill({left, top, left + picture.shot.Width() + 2, top + picture.shot.Height() + 2},
                   kFrame);
        sim::Blit(sheet, left + 1, top + 1, picture.shot.Width(), picture.shot.Height(),
                  picture.shot, 0, 0);
        // Measured from the tallest shot, not this one, so that the captions of a row line up.
        const int captionTop = top + shotHeight + 2;
        // The largest size at which the caption fits under its picture.
        const std::u16string caption = sim::Widen(picture.caption);
        int size = kLargestFont;
        // Stops at the smallest size even when the caption is still too wide.
        while (size > kSmallestFont &&
               sim::DeviceFont(size).Measure(caption).width > cellWidth - 2) {
            --size;
        }
        sim::DeviceFont(size).DrawLine(
            sheet, {left, captionTop, left + cellWidth + 2, captionTop + kCaptionHeight},
            sim::Widen(picture.caption), sim::kDtCenter | sim::kDtVCenter | sim::kDtSingleLine,
            sim::TextStyle{kCaption, false, kBackground});
    }
    return sheet;
}

}  // namespace runner
