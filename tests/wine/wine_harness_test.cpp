// The plain parts of the Wine harness: the merge of the processes' event logs by time, and the
// BMP screenshots the driver writes and the check reads.
#include <gtest/gtest.h>

#include "wine/bitmap_file.h"
#include "wine/transcript_merge.h"

namespace {

using winharness::MergeByTime;
using winharness::TimeOf;

// The second log has a CRLF ending, an empty line and no final newline, and the third is empty;
// none of this may add a line or leave a \r in the result.
TEST(TranscriptMerge, OrdersTheLinesOfAllLogsByTime) {
    std::string error;
    const auto merged = MergeByTime({"{\"t\":30,\"event\":\"c\"}\n{\"t\":50,\"event\":\"e\"}\n",
                                     "{\"t\":10,\"event\":\"a\"}\r\n\n{\"t\":40,\"event\":\"d\"}",
                                     "", "{\"t\":20,\"event\":\"b\"}\n"},
                                    &error);
    ASSERT_TRUE(merged.has_value()) << error;
    EXPECT_EQ(*merged,
              (std::vector<std::string>{"{\"t\":10,\"event\":\"a\"}", "{\"t\":20,\"event\":\"b\"}",
                                        "{\"t\":30,\"event\":\"c\"}", "{\"t\":40,\"event\":\"d\"}",
                                        "{\"t\":50,\"event\":\"e\"}"}));
}

// With each t equal to 5, the expected list is the input order, which depends on the sort being
// stable.
TEST(TranscriptMerge, LinesOfOneTimeKeepTheirLogsOrder) {
    std::string error;
    const auto merged = MergeByTime(
        {"{\"t\":5,\"event\":\"first\"}\n{\"t\":5,\"event\":\"second\"}\n", "{\"t\":5,\"x\":1}\n"},
        &error);
    ASSERT_TRUE(merged.has_value()) << error;
    EXPECT_EQ(*merged,
              (std::vector<std::string>{"{\"t\":5,\"event\":\"first\"}",
                                        "{\"t\":5,\"event\":\"second\"}", "{\"t\":5,\"x\":1}"}));
}

// The refused line does hold a t, but not at its start, so it counts as having none. Logs and
// lines are both numbered from 1 in the message.
TEST(TranscriptMerge, ALineWithoutItsTimeIsNamed) {
    std::string error;
    EXPECT_FALSE(MergeByTime({"{\"t\":1}\n", "{\"t\":2}\n{\"event\":\"x\",\"t\":3}\n"}, &error));
    EXPECT_EQ(error, "log 2, line 2 has no time: {\"event\":\"x\",\"t\":3}");
}

// In 12x the digits stop at a character that is neither comma nor brace, the 7 with nothing after
// it counts as cut off, and a leading space already breaks the fixed prefix.
TEST(TranscriptMerge, TimeOfTakesOnlyALeadingWholeNumber) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"{\"t\":123,\"event\":\"x\"}", 123},
        {"{\"t\":-4}", -4},
        {"{\"t\":12x,\"event\":\"x\"}", std::nullopt},
        {"{\"t\":,\"event\":\"x\"}", std::nullopt},
        {"{\"t\":7", std::nullopt},
        {" {\"t\":7}", std::nullopt},
        {"{\"event\":\"x\"}", std::nullopt},
    };
    for (const auto& [line, time] : cases) EXPECT_EQ(TimeOf(line), time) << line;
}

TEST(BitmapFile, WhatIsWrittenReadsBackWithItsRowsPaddedAndBottomUp) {
    // 3 pixels of 3 bytes: each row padded to 12 bytes.
    const std::vector<winharness::Pixel> pixels = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},
                                                   {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    const std::vector<std::uint8_t> file = winharness::EncodeBmp(3, 2, pixels);
    // File header, info header, then two padded rows: 78 bytes.
    ASSERT_EQ(file.size(), 14u + 40u + 2u * 12u);
    // The bottom row comes first, blue before red.
    EXPECT_EQ(file[54], 12);
    // Bytes 54 to 56 hold the pixel {10, 11, 12}, the left one of the lower row, as 12, 11, 10.
    EXPECT_EQ(file[56], 10);
    const auto read = winharness::DecodeBmp(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    EXPECT_EQ(read->pixels, pixels);
}

TEST(BitmapFile, ReadsATopDownThirtyTwoBitFile) {
    std::vector<std::uint8_t> file = winharness::EncodeBmp(1, 1, std::vector<winharness::Pixel>(1));
    // 2 x 2, top-down (negative height), 32 bits: rows of 8 bytes, no padding.
    const std::int32_t height = -2;
    // In a BMP header the width is at offset 18, the height at 22 and the bits per pixel at 28.
    // The low byte is enough for the width, as the others are already 0 for a width of 1.
    file[18] = 2;
    // Little-endian, so -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    file[28] = 32;
    // Drops the pixel row of the 1 x 1 picture, keeping the 54 header bytes for the new rows to
    // follow.
    file.resize(54);
    const std::uint8_t rows[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    file.insert(file.end(), std::begin(rows), std::end(rows));
    const auto read = winharness::DecodeBmp(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->height, 2);
    // The bytes 1, 2, 3, 0 are blue, green, red and an ignored fourth, hence {3, 2, 1}; the rows
    // come back in file order.
    EXPECT_EQ(read->pixels,
              (std::vector<winharness::Pixel>{{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}));
}

// Each case spoils the same 2 x 2 file in one way, so a failure names the check that did not hold.
TEST(BitmapFile, RefusesWhatItCannotRead) {
    const std::vector<std::uint8_t> good =
        winharness::EncodeBmp(2, 2, std::vector<winharness::Pixel>(4));
    auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> file = good;
        file[at] = value;
        return file;
    };
    std::vector<std::uint8_t> shortFile = good;
    // A row is 6 bytes of pixels and 2 of padding, so the byte cut here is only padding, and the
    // file must still be refused.
    shortFile.resize(good.size() - 1);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"not BM", changed(0, 'X')},
        {"16 bits", changed(28, 16)},
        {"compressed", changed(30, 1)},
        {"no width", changed(18, 0)},
        {"a row short", shortFile},
        {"only a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
    };
    for (const auto& [what, file] : cases) {
        EXPECT_FALSE(winharness::DecodeBmp(file).has_value()) << what;
    }
}

}  // namespace
