// The program's compiled resources, as the build links them into the executable.
#include "sim/image/program_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/resources/dialog_template.h"
#include "sim/resources/menu_template.h"
#include "sim/resources/res_file.h"

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

uint16_t WordAt(std::span<const uint8_t> data, size_t at) {
    return uint16_t(data[at] | data[at + 1] << 8);
}

uint32_t DwordAt(std::span<const uint8_t> data, size_t at) {
    return uint32_t(WordAt(data, at)) | uint32_t(WordAt(data, at + 2)) << 16;
}

class ProgramResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        std::optional<ResourceFile> parsed = ResourceFile::Parse(ProgramResources(), &error);
        ASSERT_TRUE(parsed.has_value()) << error;
        file_ = std::move(*parsed);
    }

    std::span<const uint8_t> Data(uint16_t type, uint16_t name) {
        const ResourceEntry* entry =
            file_.Find(ResourceKey::Number(type), ResourceKey::Number(name));
        EXPECT_NE(entry, nullptr) << "type " << type << " name " << name;
        return entry ? entry->data : std::span<const uint8_t>();
    }

    ResourceFile file_;
};

TEST_F(ProgramResourcesTest, MenuBarDataIsTheSixteenWordsOfTheShellLayout) {
    const Bytes expected = {
        105,  0,    2,    0,                                                  // menu 105, 2 buttons
        0xFE, 0xFF, 0x41, 0x9C, 4, 0, 0x10, 0, 0x43, 0x9C, 0, 0, 0xFF, 0xFF,  // 40001, label 40003
        0xFE, 0xFF, 0x44, 0x9C, 4, 0, 0x10, 0, 0x48, 0x9C, 0, 0, 0xFF, 0xFF,  // 40004, label 40008
    };
    const std::span<const uint8_t> data = Data(kResourceTypeRcdata, 105);
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected);
}

TEST_F(ProgramResourcesTest, MenuHasEnableAndExitAsPlainItems) {
    std::string error;
    const std::optional<MenuTemplate> menu =
        ParseMenuTemplate(Data(kResourceTypeMenu, 105), &error);
    ASSERT_TRUE(menu.has_value()) << error;
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].flags, 0);
    EXPECT_EQ(menu->items[0].command, 40001);
    EXPECT_EQ(menu->items[0].text, u"Enable");
    EXPECT_EQ(menu->items[1].flags, kMenuFlagEnd);
    EXPECT_EQ(menu->items[1].command, 40004);
    EXPECT_EQ(menu->items[1].text, u"Exit");
}

TEST_F(ProgramResourcesTest, StringsOfTitleProductAndSoftKeys) {
    const std::optional<std::u16string_view> title = file_.String(103);
    ASSERT_TRUE(title.has_value());
    EXPECT_FALSE(title->empty());
    EXPECT_LE(title->size(), 19u) << "the title buffer holds 19 characters and the terminator";
    EXPECT_EQ(file_.String(104), u"Quorvel");
    EXPECT_EQ(file_.String(40003), u"Enable");
    EXPECT_EQ(file_.String(40008), u"Exit");
}

TEST_F(ProgramResourcesTest, PopupDialogTemplate) {
    const std::span<const uint8_t> data = Data(kResourceTypeDialog, 101);
    // The style word itself, not only as parsed: the resource compiler adds bits for CAPTION
    // and FONT, and none may be added beyond these.
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(DwordAt(data, 0), 0x10C00440u);

    std::string error;
    const std::optional<DialogTemplate> dialog = ParseDialogTemplate(data, &error);
    ASSERT_TRUE(dialog.has_value()) << error;
    EXPECT_EQ(dialog->style, 0x10C00440u);
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_EQ(dialog->itemCount, 0);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->cx, 295);
    EXPECT_EQ(dialog->cy, 266);
    EXPECT_EQ(dialog->menu, u"");
    EXPECT_EQ(dialog->windowClass, u"");
    EXPECT_EQ(dialog->title, u"Quorvel");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->typeface, u"MS Sans Serif");
}

struct IconImageFormat {
    int size;
    int colours;  // the group's colour count: 16, or 0 for 256
    int bitsPerPixel;
};

TEST_F(ProgramResourcesTest, IconGroupListsFourImagesEachPresent) {
    const std::span<const uint8_t> group = Data(kResourceTypeGroupIcon, 106);
    constexpr IconImageFormat kExpected[] = {{32, 16, 4}, {32, 0, 8}, {16, 0, 8}, {48, 0, 8}};
    constexpr size_t kEntrySize = 14;
    ASSERT_EQ(group.size(), 6 + 4 * kEntrySize);
    EXPECT_EQ(WordAt(group, 0), 0);  // reserved
    EXPECT_EQ(WordAt(group, 2), 1);  // icon, not cursor
    ASSERT_EQ(WordAt(group, 4), 4);

    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const IconImageFormat& format = kExpected[i];
        const size_t at = 6 + i * kEntrySize;
        EXPECT_EQ(group[at], format.size);      // width
        EXPECT_EQ(group[at + 1], format.size);  // height
        EXPECT_EQ(group[at + 2], format.colours);
        EXPECT_EQ(WordAt(group, at + 4), 1);  // planes
        EXPECT_EQ(WordAt(group, at + 6), format.bitsPerPixel);
        const uint32_t bytes = DwordAt(group, at + 8);
        const uint16_t id = WordAt(group, at + 12);

        const std::span<const uint8_t> image = Data(kResourceTypeIcon, id);
        ASSERT_EQ(image.size(), bytes);
        // BITMAPINFOHEADER; the height counts the colour bits and the mask.
        const int stride = (format.size * format.bitsPerPixel + 31) / 32 * 4;
        const int maskStride = (format.size + 31) / 32 * 4;
        const size_t palette = size_t(4) << format.bitsPerPixel;
        ASSERT_EQ(image.size(), 40 + palette + size_t((stride + maskStride) * format.size));
        EXPECT_EQ(DwordAt(image, 0), 40u);
        EXPECT_EQ(DwordAt(image, 4), uint32_t(format.size));
        EXPECT_EQ(DwordAt(image, 8), uint32_t(2 * format.size));
        EXPECT_EQ(WordAt(image, 12), 1);
        EXPECT_EQ(WordAt(image, 14), format.bitsPerPixel);
        EXPECT_EQ(DwordAt(image, 16), 0u);  // uncompressed
    }
}

}  // namespace
}  // namespace sim
