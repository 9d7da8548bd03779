// The browser's view: how keys move it over a page, and where the link focus is.
#include "sim/apps/browser/browser_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform.h"

namespace {

using sim::browser::BrowserView;
using sim::browser::Page;
using sim::browser::PageLine;
using sim::browser::ViewGeometry;

// Ten lines 10 px high in a view of 40 px (four lines), 50 px wide; the widest line is 18
// characters of 5 px (with its margins 100 px): the view moves 50 px sideways at most.
// Links on lines 2 (to page 1) and 6 (to page 0).
std::vector<Page> TestPages() {
    Page first{u"A", {}};
    for (int i = 0; i < 10; ++i) first.lines.push_back(PageLine{u"line", -1});
    first.lines[2] = PageLine{u"link", 1};
    first.lines[6] = PageLine{u"back", 0};
    first.lines[9].text = u"eighteen character";
    Page second{u"B", {PageLine{u"only", -1}}};
    return {first, second};
}

const ViewGeometry kGeometry{50, 40, 10, 5};

struct Step {
    UINT vk;
    bool changed;
    int page;
    int scrollX;
    int scrollY;
    int focused;
};

TEST(BrowserViewTest, KeysMoveTheViewWithinThePageAndTheFocusFollows) {
    const std::vector<Page> pages = TestPages();
    BrowserView view(pages);
    view.SetGeometry(kGeometry);
    const Step steps[] = {
        {VK_UP, false, 0, 0, 0, 2},     // already at the top
        {VK_DOWN, true, 0, 0, 10, 2},   // one line
        {VK_DOWN, true, 0, 0, 20, 2},   // line 2 is still wholly in view
        {VK_DOWN, true, 0, 0, 30, 6},   // now it is not: the next link has the focus
        {VK_NEXT, true, 0, 0, 60, 6},   // a screenful, clamped to the last screen (100 - 40)
        {VK_NEXT, false, 0, 0, 60, 6},  // at the bottom
        {VK_PRIOR, true, 0, 0, 20, 2},  // a screenful back
        {VK_RIGHT, true, 0, 5, 20, 2},  // a character sideways
        {VK_RIGHT, true, 0, 10, 20, 2},
        {VK_LEFT, true, 0, 5, 20, 2},
        {VK_F8, false, 0, 5, 20, 2},  // keys without a meaning here change nothing
        {'5', false, 0, 5, 20, 2},
        {VK_RETURN, true, 1, 0, 0, -1},   // line 2's link: page 1 from the top
        {VK_RETURN, false, 1, 0, 0, -1},  // no link in view
        {VK_ESCAPE, true, 0, 0, 0, 2},    // back to the page it came from, at the top
        {VK_ESCAPE, false, 0, 0, 0, 2},   // nothing left to go back to
        {VK_DOWN, true, 0, 0, 10, 2},
        {VK_DOWN, true, 0, 0, 20, 2},
        {VK_DOWN, true, 0, 0, 30, 6},
        {VK_RETURN, true, 0, 0, 0, 2},  // line 6 links to the page itself: again from the top
        {VK_ESCAPE, true, 0, 0, 0, 2},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        EXPECT_EQ(step.changed, view.OnKeyDown(step.vk));
        EXPECT_EQ(step.page, view.page());
        EXPECT_EQ(step.scrollX, view.scrollX());
        EXPECT_EQ(step.scrollY, view.scrollY());
        EXPECT_EQ(step.focused, view.FocusedLine());
    }
}

TEST(BrowserViewTest, SidewaysTheViewStopsAtTheWidestLine) {
    const std::vector<Page> pages = TestPages();
    BrowserView view(pages);
    view.SetGeometry(kGeometry);
    for (int i = 0; i < 20; ++i) view.OnKeyDown(VK_RIGHT);
    EXPECT_EQ(50, view.scrollX());
    EXPECT_FALSE(view.OnKeyDown(VK_RIGHT));
}

TEST(BrowserViewTest, AViewThatGrowsKeepsItsPlaceWithinThePage) {
    const std::vector<Page> pages = TestPages();
    BrowserView view(pages);
    view.SetGeometry(kGeometry);
    view.OnKeyDown(VK_NEXT);
    view.OnKeyDown(VK_NEXT);
    ASSERT_EQ(60, view.scrollY());
    view.SetGeometry(ViewGeometry{50, 80, 10, 5});  // now only 20 px of page lie below
    EXPECT_EQ(20, view.scrollY());
}

}  // namespace
