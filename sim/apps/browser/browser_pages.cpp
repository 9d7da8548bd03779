#include "sim/apps/browser/browser_pages.h"

namespace sim::browser {

namespace {

std::u16string Number(int value) {
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    return text;
}

// Numbered lines, so that a screenshot tells at once where the view is; every seventh line
// runs wider than the screen, so that the view can move sideways too.
Page MakePage(const std::u16string& title, int lineCount,
              const std::vector<std::pair<int, int>>& links,
              const std::vector<std::u16string>& linkTexts) {
    Page page;
    page.title = title;
    page.lines.push_back({title, -1});
    for (int i = 1; i < lineCount; ++i) {
        PageLine line{title + u", line " + Number(i), -1};
        if (i % 7 == 0) line.text += u": this line runs on past the right edge of the screen";
        for (std::size_t k = 0; k < links.size(); ++k) {
            if (links[k].first == i) line = PageLine{u"> " + linkTexts[k], links[k].second};
        }
        page.lines.push_back(std::move(line));
    }
    return page;
}

}  // namespace

const std::vector<Page>& Pages() {
    // Never destroyed: the browser's thread may still paint while the host process exits.
    static const std::vector<Page>* pages = new std::vector<Page>{
        MakePage(u"Home", 80, {{12, 1}, {33, 2}, {61, 3}},
                 {u"News of the day", u"Weather for the week", u"Train times"}),
        MakePage(u"News", 50, {{5, 0}, {40, 2}}, {u"Back to Home", u"Weather for the week"}),
        MakePage(u"Weather", 40, {{5, 0}}, {u"Back to Home"}),
        MakePage(u"Trains", 60, {{5, 0}, {45, 1}}, {u"Back to Home", u"News of the day"}),
    };
    return *pages;
}

}  // namespace sim::browser
