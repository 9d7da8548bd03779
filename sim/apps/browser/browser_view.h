// Where the browser's view is: the page, the scroll offsets and the focused link, and how
// keys move them. Pure: the window feeds it keys and draws what it says.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/apps/browser/browser_pages.h"

namespace sim::browser {

struct ViewGeometry {
    int width = 0;  // the view's size in pixels
    int height = 0;
    int lineHeight = 1;  // one line of text
    int charWidth = 1;   // an average character, for the page's width
};

class BrowserView {
  public:
    explicit BrowserView(const std::vector<Page>& pages) : pages_(pages) {}

    void SetGeometry(const ViewGeometry& geometry);

    // A key press; true when the view changed and must be drawn again.
    bool OnKeyDown(std::uint32_t vk);

    int page() const { return page_; }
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }
    // The line of the link that Enter follows: the first link wholly in view, or -1.
    int FocusedLine() const;
    const Page& CurrentPage() const { return pages_[static_cast<std::size_t>(page_)]; }
    const ViewGeometry& geometry() const { return geometry_; }

  private:
    int MaxScrollX() const;
    int MaxScrollY() const;
    bool ScrollTo(int x, int y);
    bool Follow();
    bool GoBack();

    const std::vector<Page>& pages_;
    ViewGeometry geometry_;
    int page_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    std::vector<int> history_;
};

}  // namespace sim::browser
