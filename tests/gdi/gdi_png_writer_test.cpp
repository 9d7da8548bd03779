/*
 * Writes generated pictures as PNG and reads them back with a separate reader, expecting the same
 * pixels and an RGB format without alpha. The failure cases check that an empty surface or an
 * unusable path gives false and a message, and that whatever stood at the path is left alone.
 * WritePng goes to a file and EncodePng to memory; for both the error argument may be left out.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/gdi/png_writer.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace sim {
namespace {

// Every pixel different in every channel's pattern.
Surface MakePattern(int width, int height) {
    Surface s(width, height);
    // Pixel 3,2 asks for 23, 245 and 78, while 2,3 asks for 17, 240 and 78, so swapped axes or
    // channels would show.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, MakeRgb(x * 7 + y, 255 - y * 5, (x * y * 13) & 0xFF));
    return s;
}

using quorvel_test::ReadPng;

// Each case has a directory of its own: ctest runs the cases side by side.
class PngWriterTest : public testing::Test {
  protected:
    quorvel_test::ScratchDir scratch_;
    // Must stay declared after scratch_: members are initialised in that order, and this one asks
    // scratch_ for its directory.
    const std::filesystem::path path_ = scratch_.path() / "picture.png";
};

TEST_F(PngWriterTest, RoundTripsEveryPixelExactly) {
    // A row of 37 pixels takes 111 bytes, no multiple of four, so a mistake over row padding would
    // show.
    for (auto [width, height] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{240, 320}}) {
        const Surface original = MakePattern(width, height);
        std::string error;
        ASSERT_TRUE(WritePng(original, path_, &error)) << error;
        png_uint_32 format = 0;
        const auto read = ReadPng(path_, &format);
        ASSERT_TRUE(read) << width << "x" << height;
        EXPECT_EQ(format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "8-bit RGB, no alpha";
        EXPECT_EQ(*read, original) << width << "x" << height;
    }
}

TEST_F(PngWriterTest, ReplacesAnExistingFile) {
    ASSERT_TRUE(WritePng(MakePattern(50, 50), path_));
    // Smaller than the picture before it, so a size or pixels kept from the old file would fail
    // the comparison.
    const Surface small(3, 2, 0x102030);
    ASSERT_TRUE(WritePng(small, path_));
    EXPECT_EQ(ReadPng(path_), small);
}

TEST(PngEncodeTest, EncodesToMemoryWithSignature) {
    const auto bytes = EncodePng(MakePattern(4, 4));
    ASSERT_TRUE(bytes);
    // png_sig_cmp reads eight bytes below, so the length has to be settled first. It returns 0 for
    // a match.
    ASSERT_GT(bytes->size(), 8u);
    EXPECT_EQ(png_sig_cmp(bytes->data(), 0, 8), 0);
}

TEST(PngEncodeTest, EmptySurfaceFails) {
    std::string error;
    EXPECT_FALSE(EncodePng(Surface(), &error));
    EXPECT_FALSE(error.empty());
    // One side of zero is enough to make a surface empty, whatever the other is.
    EXPECT_FALSE(EncodePng(Surface(0, 5)));
}

TEST(PngEncodeTest, UnwritablePathFailsAndLeavesNoFile) {
    quorvel_test::ScratchDir scratch;
    const auto path = scratch.path() / "no_such_folder" / "shot.png";
    std::string error;
    EXPECT_FALSE(WritePng(MakePattern(4, 4), path, &error));
    EXPECT_NE(error.find("shot.png: No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Only a regular file takes a picture: a FIFO of that name (no reader) would block the write
// for ever, a folder cannot hold one. Either is left as it was.
TEST(PngEncodeTest, PathThatIsNoRegularFileFailsSayingWhy) {
    quorvel_test::ScratchDir scratch;
    const auto fifo = scratch.path() / "fifo.png";
    // Without the FIFO in place, WritePng would meet a free name and the case would test nothing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto folder = scratch.path() / "folder.png";
    std::filesystem::create_directory(folder);
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {fifo, "fifo.png: not a regular file"}, {folder, "folder.png: Is a directory"}};
    for (const auto& [path, message] : cases) {
        std::string error;
        EXPECT_FALSE(WritePng(MakePattern(4, 4), path, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace sim
