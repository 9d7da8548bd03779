/*
 * Turns key presses into moves of a view over one page at a time. OnKeyDown passes each key to
 * ScrollTo, Follow or GoBack, and their result tells the caller whether to draw again. The focused
 * link is not stored: FocusedLine works it out from the scroll offset, so scrolling also changes
 * which link Enter follows.
 */
#include "sim/apps/browser/browser_view.h"

#include <algorithm>

#include "platform.h"

namespace sim::browser {

namespace {

// Sideways, the view moves one character a step, so that six steps keep the lines readable.
constexpr int kColumnsPerStep = 1;

}  // namespace

void BrowserView::SetGeometry(const ViewGeometry& geometry) {
    geometry_ = geometry;
    geometry_.lineHeight = std::max(1, geometry.lineHeight);
    geometry_.charWidth = std::max(1, geometry.charWidth);
    // The old offsets may lie beyond the new limits, for example when the view grows, so they are
    // clamped again.
    ScrollTo(scrollX_, scrollY_);
}

// A longest line of 30 characters, 8 pixels each, in a view 176 wide gives 32 * 8 - 176 = 80.
int BrowserView::MaxScrollX() const {
    std::size_t longest = 0;
    for (const PageLine& line : CurrentPage().lines) longest = std::max(longest, line.text.size());
    // A margin of one character either side.
    const int width = static_cast<int>(longest + 2) * geometry_.charWidth;
    return std::max(0, width - geometry_.width);
}

int BrowserView::MaxScrollY() const {
    const int height = static_cast<int>(CurrentPage().lines.size()) * geometry_.lineHeight;
    return std::max(0, height - geometry_.height);
}

bool BrowserView::ScrollTo(int x, int y) {
    x = std::clamp(x, 0, MaxScrollX());
    y = std::clamp(y, 0, MaxScrollY());
    // A key pressed at the edge of the page ends here, and nothing is drawn again.
    if (x == scrollX_ && y == scrollY_) return false;
    scrollX_ = x;
    scrollY_ = y;
    return true;
}

int BrowserView::FocusedLine() const {
    const std::vector<PageLine>& lines = CurrentPage().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].link < 0) continue;
        const int top = static_cast<int>(i) * geometry_.lineHeight;
        if (top >= scrollY_ && top + geometry_.lineHeight <= scrollY_ + geometry_.height) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool BrowserView::Follow() {
    const int line = FocusedLine();
    if (line < 0) return false;
    // Must come before page_ changes. Only the page number is kept, so going back lands at the top
    // of the page.
    history_.push_back(page_);
    page_ = CurrentPage().lines[static_cast<std::size_t>(line)].link;
    scrollX_ = 0;
    scrollY_ = 0;
    return true;
}

bool BrowserView::GoBack() {
    if (history_.empty()) return false;
    page_ = history_.back();
    history_.pop_back();
    scrollX_ = 0;
    scrollY_ = 0;
    return true;
}

bool BrowserView::OnKeyDown(std::uint32_t vk) {
    // At least 1 after SetGeometry, so the division below is never by zero. A height of 100 with
    // lines of 16 pages by 6 * 16 = 96.
    const int line = geometry_.lineHeight;
    // A screenful, in whole lines, so that lines never come to rest cut in half.
    const int screen = std::max(1, geometry_.height / line) * line;
    const int step = kColumnsPerStep * geometry_.charWidth;
    switch (vk) {
        case VK_UP:
            return ScrollTo(scrollX_, scrollY_ - line);
        case VK_DOWN:
            return ScrollTo(scrollX_, scrollY_ + line);
        case VK_LEFT:
            return ScrollTo(scrollX_ - step, scrollY_);
        case VK_RIGHT:
            return ScrollTo(scrollX_ + step, scrollY_);
        case VK_PRIOR:
            return ScrollTo(scrollX_, scrollY_ - screen);
        case VK_NEXT:
            return ScrollTo(scrollX_, scrollY_ + screen);
        case VK_RETURN:
            return Follow();
        case VK_ESCAPE:
            return GoBack();
        default:
            return false;
    }
}

}  // namespace sim::browser
