// The pages the device's browser shows: a long home page with links to a few others.
#pragma once

#include <string>
#include <vector>

namespace sim::browser {

struct PageLine {
    std::u16string text;
    int link = -1;  // the page this line links to, or -1 for plain text
};

struct Page {
    std::u16string title;
    std::vector<PageLine> lines;
};

// The pages by number; page 0 is the home page.
const std::vector<Page>& Pages();

}  // namespace sim::browser
