// The parsers of resource data: dialog templates, menus and the shell's menu-bar layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/resources/dialog_template.h"
#include "sim/resources/menu_bar_resource.h"
#include "sim/resources/menu_template.h"

namespace sim {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;

Bytes Words(std::initializer_list<uint16_t> words) {
    Bytes out;
    for (uint16_t w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}

Bytes Text(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// style and exStyle as words, low first; then count, x, y, cx, cy.
Bytes DialogHeader(uint32_t style, uint16_t count, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return Words({uint16_t(style), uint16_t(style >> 16), 0, 0, count, uint16_t(x), uint16_t(y),
                  uint16_t(cx), uint16_t(cy)});
}

constexpr uint32_t kPopupStyle = 0x10C00440;
constexpr uint32_t kNoFontStyle = 0x10C00000;

TEST(DialogTemplateTest, ReadsHeaderNamesAndFont) {
    const Bytes data = Join({DialogHeader(kPopupStyle, 0, 0, 0, 295, 266), Words({0, 0}),
                             Text(u"Quorvel"), Words({8}), Text(u"MS Sans Serif")});
    std::string error;
    const std::optional<DialogTemplate> dialog = ParseDialogTemplate(data, &error);
    ASSERT_TRUE(dialog.has_value()) << error;
    EXPECT_EQ(dialog->style, kPopupStyle);
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_EQ(dialog->itemCount, 0);
    EXPECT_EQ(dialog->cx, 295);
    EXPECT_EQ(dialog->cy, 266);
    EXPECT_EQ(dialog->menu, u"");
    EXPECT_EQ(dialog->windowClass, u"");
    EXPECT_EQ(dialog->title, u"Quorvel");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->typeface, u"MS Sans Serif");
}

TEST(DialogTemplateTest, OrdinalsAndNamesForMenuAndClassAndSignedPosition) {
    const Bytes data = Join({DialogHeader(kNoFontStyle, 3, -5, -300, 10, 20), Words({0xFFFF, 105}),
                             Text(u"MyClass"), Words({0}), Words({0x1234})});
    std::string error;
    const std::optional<DialogTemplate> dialog = ParseDialogTemplate(data, &error);
    ASSERT_TRUE(dialog.has_value()) << error;
    EXPECT_EQ(dialog->itemCount, 3);
    EXPECT_EQ(dialog->x, -5);
    EXPECT_EQ(dialog->y, -300);
    EXPECT_EQ(dialog->menu, u"#105");
    EXPECT_EQ(dialog->windowClass, u"MyClass");
    EXPECT_EQ(dialog->title, u"");
    // Without DS_SETFONT nothing after the title is a font.
    EXPECT_EQ(dialog->pointSize, 0);
    EXPECT_EQ(dialog->typeface, u"");
}

struct MalformedCase {
    const char* what;
    std::function<bool(const Bytes&, std::string*)> parse;
    Bytes data;
    size_t offset;
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

bool Dialog(const Bytes& data, std::string* error) {
    return ParseDialogTemplate(data, error).has_value();
}
bool MenuBar(const Bytes& data, std::string* error) {
    return ParseMenuBarResource(data, error).has_value();
}
bool Menu(const Bytes& data, std::string* error) {
    return ParseMenuTemplate(data, error).has_value();
}

Bytes NestedPopups(int depth) {
    Bytes out = Words({0, 0});
    for (int i = 0; i < depth; ++i) out = Join({out, Words({0x10 | 0x80}), Text(u"P")});
    return Join({out, Words({0x80, 1}), Text(u"leaf")});
}

std::vector<MalformedCase> MalformedCases() {
    const Bytes header = DialogHeader(kPopupStyle, 0, 0, 0, 295, 266);
    return {
        {"dialog shorter than its fixed header", Dialog, Bytes(header.begin(), header.begin() + 17),
         0, "fixed header needs 18"},
        {"dialog extended template", Dialog,
         Join({Words({1, 0xFFFF}), Bytes(header.begin() + 4, header.end()), Words({0, 0, 0})}), 0,
         "DLGTEMPLATEEX"},
        {"dialog without menu field", Dialog, header, 18, "menu runs past the end"},
        {"dialog menu ordinal cut short", Dialog, Join({header, Words({0xFFFF})}), 18,
         "menu ordinal runs past the end"},
        {"dialog class name without terminator", Dialog, Join({header, Words({0, u'A', u'B'})}), 20,
         "class has no terminator"},
        {"dialog title without terminator", Dialog, Join({header, Words({0, 0, u'Q'})}), 22,
         "title has no terminator"},
        {"dialog DS_SETFONT without point size", Dialog, Join({header, Words({0, 0}), Text(u"Q")}),
         26, "point size runs past the end"},
        {"dialog typeface without terminator", Dialog,
         Join({header, Words({0, 0}), Text(u"Q"), Words({8, u'M', u'S'})}), 28,
         "typeface has no terminator"},
        {"menu bar without its count", MenuBar, Words({105}), 0, "need 4"},
        {"menu bar with fewer buttons than counted", MenuBar,
         Join({Words({105, 3}), Bytes(2 * 14, 0)}), 2, "3 buttons need 46 bytes, the data has 32"},
        {"menu with a short header", Menu, Words({0}), 0, "header is missing"},
        {"extended menu", Menu, Join({Words({1, 4, 0, 0}), Text(u"x")}), 0, "header is not zeros"},
        {"menu with a header size", Menu, Join({Words({0, 4, 0, 0}), Text(u"x")}), 0,
         "header is not zeros"},
        {"menu without MF_END", Menu, Join({Words({0, 0, 0, 1}), Text(u"A")}), 12,
         "ends before an item marked as the last"},
        {"menu item id cut short", Menu, Join({Words({0, 0, 0x80})}), 4, "command id runs past"},
        {"menu item text without terminator", Menu, Join({Words({0, 0, 0x80, 1, u'E'})}), 4,
         "text has no terminator"},
        {"popup without MF_END among its items", Menu,
         Join({Words({0, 0, 0x90}), Text(u"P"), Words({0, 7}), Text(u"in")}), 20,
         "ends before an item marked as the last"},
        {"popups nested too deep", Menu, NestedPopups(17), 4 + 17 * 6, "nested deeper than 16"},
    };
}

class MalformedLayoutTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedLayoutTest, FailsWithTheOffsetAndTheFault) {
    const MalformedCase& c = GetParam();
    const Bytes data = c.data;  // exact size, so an over-read leaves the allocation
    std::string error;
    EXPECT_FALSE(c.parse(data, &error));
    EXPECT_THAT(error, StartsWith("offset " + std::to_string(c.offset) + " ("));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_FALSE(c.parse(data, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedLayoutTest, ::testing::ValuesIn(MalformedCases()));

// A fixed header cut short anywhere, inside any of its fields, is refused as cut short.
TEST(MalformedLayoutTest, AFixedHeaderCutShortAtAnyByteIsRefused) {
    const Bytes dialog = DialogHeader(kPopupStyle, 0, 0, 0, 295, 266);
    const Bytes menuBar = Words({105, 0});
    const Bytes menu = Words({0, 0});
    const struct {
        std::function<bool(const Bytes&, std::string*)> parse;
        const Bytes& whole;
        const char* message;
    } parsers[] = {{Dialog, dialog, "fixed header needs 18"},
                   {MenuBar, menuBar, "need 4"},
                   {Menu, menu, "header is missing"}};
    for (const auto& parser : parsers) {
        for (size_t length = 0; length < parser.whole.size(); ++length) {
            const Bytes data(parser.whole.begin(), parser.whole.begin() + std::ptrdiff_t(length));
            std::string error;
            EXPECT_FALSE(parser.parse(data, &error)) << parser.message << ", " << length;
            EXPECT_THAT(error, HasSubstr(parser.message)) << length;
        }
    }
}

TEST(MenuBarResourceTest, ReadsSevenWordsPerButtonAndIgnoresTrailingBytes) {
    const Bytes data = Join(
        {Words({105, 2, 0xFFFE, 40001, 4, 0x10, 40003, 0, 0xFFFF, 3, 40004, 0, 0x18, 40008, 0, 1}),
         Bytes{0xAB, 0xCD}});
    std::string error;
    const std::optional<MenuBarResource> bar = ParseMenuBarResource(data, &error);
    ASSERT_TRUE(bar.has_value()) << error;
    EXPECT_EQ(bar->menuId, 105);
    ASSERT_EQ(bar->buttons.size(), 2u);
    const MenuBarButton& first = bar->buttons[0];
    EXPECT_EQ(first.image, kMenuBarNoImage);
    EXPECT_EQ(first.command, 40001);
    EXPECT_EQ(first.state, 4);
    EXPECT_EQ(first.style, 0x10);
    EXPECT_EQ(first.labelStringId, 40003);
    EXPECT_EQ(first.submenuIndex, kMenuBarNoSubmenu);
    const MenuBarButton& second = bar->buttons[1];
    EXPECT_EQ(second.image, 3);
    EXPECT_EQ(second.command, 40004);
    EXPECT_EQ(second.state, 0);
    EXPECT_EQ(second.style, 0x18);
    EXPECT_EQ(second.labelStringId, 40008);
    EXPECT_EQ(second.submenuIndex, 1);
}

TEST(MenuBarResourceTest, ZeroButtonsIsAnEmptyBar) {
    const std::optional<MenuBarResource> bar = ParseMenuBarResource(Words({7, 0}), nullptr);
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->menuId, 7);
    EXPECT_TRUE(bar->buttons.empty());
}

TEST(MenuTemplateTest, ReadsPlainItemsAndPopupsWithTheirItems) {
    // File: Open (1), then a popup "Edit" with Cut (2) and Paste (3, last), then Exit (4, last).
    const Bytes data = Join({Words({0, 0}), Words({0, 1}), Text(u"Open"), Words({0x10}),
                             Text(u"Edit"), Words({0x01, 2}), Text(u"Cut"), Words({0x80, 3}),
                             Text(u"Paste"), Words({0x80, 4}), Text(u"Exit")});
    std::string error;
    const std::optional<MenuTemplate> menu = ParseMenuTemplate(data, &error);
    ASSERT_TRUE(menu.has_value()) << error;
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].command, 1);
    EXPECT_EQ(menu->items[0].text, u"Open");
    EXPECT_EQ(menu->items[1].flags, kMenuFlagPopup);
    EXPECT_EQ(menu->items[1].text, u"Edit");
    ASSERT_EQ(menu->items[1].items.size(), 2u);
    EXPECT_EQ(menu->items[1].items[0].flags, 0x01);
    EXPECT_EQ(menu->items[1].items[0].text, u"Cut");
    EXPECT_EQ(menu->items[1].items[1].command, 3);
    EXPECT_EQ(menu->items[2].flags, kMenuFlagEnd);
    EXPECT_EQ(menu->items[2].command, 4);
    EXPECT_EQ(menu->items[2].text, u"Exit");
}

TEST(MenuTemplateTest, SixteenLevelsOfPopupsAreRead) {
    std::string error;
    EXPECT_TRUE(ParseMenuTemplate(NestedPopups(16), &error).has_value()) << error;
}

}  // namespace
}  // namespace sim
