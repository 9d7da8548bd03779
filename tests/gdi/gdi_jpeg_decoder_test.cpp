/*
 * Checks the JPEG decoder on pictures encoded in memory, each with one colour on the left half and
 * another on the right. Good pictures must come back with the right size and colours, whether from
 * bytes or from a file. The rest damage the encoded bytes, patch the size in the frame header or
 * offer unusable paths, and expect no surface and, in most cases, a particular kind of error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/gdi/jpeg_decoder.h"
#include "sim/gdi/jpeg_encoder.h"
#include "support/scratch_dir.h"

namespace sim {
namespace {

// Red and blue differ by 180 between the two colours, far beyond the tolerance of 8, so swapped
// halves or swapped channels would show.
constexpr Rgb kLeftColour = MakeRgb(200, 30, 40);
constexpr Rgb kRightColour = MakeRgb(20, 60, 220);

struct JpegOptions {
    int width = 24;
    int height = 16;
    bool grey = false;
    bool progressive = false;
};

// A small picture, left half one colour and right half another.
std::vector<std::uint8_t> EncodeTestJpeg(const JpegOptions& options = {}) {
    Surface picture(options.width, options.height, kRightColour);
    // Painted over the right colour. An odd width rounds down: 13 gives columns 0 to 5 on the left
    // and 6 to 12 on the right.
    picture.Fill({0, 0, options.width / 2, options.height}, kLeftColour);
    return EncodeJpeg(picture,
                      {.quality = 95, .grey = options.grey, .progressive = options.progressive});
}

// JPEG is lossy, so each channel may differ from the expected one by up to the tolerance,
// inclusive.
bool Near(Rgb actual, Rgb expected, int tolerance) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(RedOf(actual), RedOf(expected)) && close(GreenOf(actual), GreenOf(expected)) &&
           close(BlueOf(actual), BlueOf(expected));
}

// Offset of the first SOFn marker's height field (the width follows it).
std::size_t FrameSizeOffset(const std::vector<std::uint8_t>& jpeg) {
    // Starts after the two-byte start-of-image marker. The bound keeps the whole size field, up to
    // i + 8, inside the data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // 0xC0 marks a baseline frame and 0xC2 a progressive one. The height comes after the
        // marker (2 bytes), the segment length (2) and the precision (1), hence i + 5.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
    }
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Rewrites only the header, high byte first, so a height of 60000 is stored as 0xEA, 0x60. The
// scan data still describes the picture as it was encoded.
void SetFrameSize(std::vector<std::uint8_t>& jpeg, int width, int height) {
    const std::size_t at = FrameSizeOffset(jpeg);
    jpeg[at] = static_cast<std::uint8_t>(height >> 8);
    jpeg[at + 1] = static_cast<std::uint8_t>(height);
    jpeg[at + 2] = static_cast<std::uint8_t>(width >> 8);
    jpeg[at + 3] = static_cast<std::uint8_t>(width);
}

void ExpectTwoHalves(const Surface& s, int tolerance) {
    for (int y = 0; y < s.Height(); ++y) {
        // Away from the edge between the halves, where the DCT rings.
        EXPECT_TRUE(Near(s.Pixel(1, y), kLeftColour, tolerance))
            << std::hex << s.Pixel(1, y) << " at row " << std::dec << y;
        EXPECT_TRUE(Near(s.Pixel(s.Width() - 2, y), kRightColour, tolerance))
            << std::hex << s.Pixel(s.Width() - 2, y) << " at row " << std::dec << y;
    }
}

TEST(JpegDecoderTest, DecodesColourPicture) {
    std::string error = "untouched";
    const auto surface = DecodeJpeg(EncodeTestJpeg(), &error);
    ASSERT_TRUE(surface) << error;
    EXPECT_EQ(surface->Width(), 24);
    EXPECT_EQ(surface->Height(), 16);
    ExpectTwoHalves(*surface, 8);
}

TEST(JpegDecoderTest, DecodesOddSizeAndProgressive) {
    // Neither 13 nor 7 is a multiple of the 8-pixel JPEG block, so the decoder has to drop the
    // padding at the right and bottom.
    const auto surface =
        DecodeJpeg(EncodeTestJpeg({.width = 13, .height = 7, .progressive = true}));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), 13);
    EXPECT_EQ(surface->Height(), 7);
    ExpectTwoHalves(*surface, 8);
}

TEST(JpegDecoderTest, GreyPictureBecomesGreyRgb) {
    const auto surface = DecodeJpeg(EncodeTestJpeg({.grey = true}));
    ASSERT_TRUE(surface);
    const Rgb left = surface->Pixel(1, 3);
    EXPECT_EQ(RedOf(left), GreenOf(left));
    EXPECT_EQ(BlueOf(left), GreenOf(left));
    EXPECT_NEAR(GreenOf(left), GreenOf(kLeftColour), 6);
}

TEST(JpegDecoderTest, DecodesFromFile) {
    quorvel_test::ScratchDir scratch;
    const auto path = scratch.path() / "picture.jpg";
    const auto bytes = EncodeTestJpeg();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is decoded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto surface = DecodeJpegFile(path);
    // Removed before the assertion, which would leave the test early on failure.
    std::filesystem::remove(path);
    ASSERT_TRUE(surface);
    EXPECT_EQ(*surface, *DecodeJpeg(bytes));
}

// The message starts empty, so finding text in it proves that the decoder reported a reason.
void ExpectFailure(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    std::string error;
    EXPECT_FALSE(DecodeJpeg(bytes, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
}

// Every cut of a valid file, down to nothing, fails cleanly: libjpeg's own
// recovery would pad a truncated picture with grey and call it a success.
TEST(JpegDecoderTest, EveryTruncationFails) {
    const auto whole = EncodeTestJpeg();
    // Runs from no bytes at all to all but the last one, which leaves even the end marker
    // incomplete.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        ExpectFailure({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)},
                      "first " + std::to_string(length) + " of " + std::to_string(whole.size()));
    }
}

TEST(JpegDecoderTest, DamagedInputFails) {
    const auto good = EncodeTestJpeg();

    ExpectFailure({}, "empty");
    ExpectFailure(std::vector<std::uint8_t>(300, 0x5A), "not a JPEG at all");

    auto noStart = good;
    // Breaks the 0xFF 0xD8 pair that opens a JPEG.
    noStart[1] = 0x00;
    ExpectFailure(noStart, "no start-of-image marker");

    auto zeroWidth = good;
    SetFrameSize(zeroWidth, 0, 16);
    ExpectFailure(zeroWidth, "zero width");

    // Scan data cut short in the middle and the rest replaced by an end marker.
    auto shortScan = std::vector<std::uint8_t>(good.begin(), good.end() - 40);
    // 0xFF 0xD9 is the end-of-image marker. With it the stream looks finished, so only the missing
    // scan data can give the damage away.
    shortScan.push_back(0xFF);
    shortScan.push_back(0xD9);
    ExpectFailure(shortScan, "scan data cut short");
}

TEST(JpegDecoderTest, RefusesOversizedPictures) {
    // Each pair breaks the limit in one dimension only, so width and height are both shown to be
    // checked.
    for (auto [width, height] : {std::pair{kMaxJpegDimension + 1, 16}, std::pair{24, 60000}}) {
        auto big = EncodeTestJpeg();
        SetFrameSize(big, width, height);
        std::string error;
        EXPECT_FALSE(DecodeJpeg(big, &error)) << width << "x" << height;
        // Looking for "size" tells a refusal over the dimensions from a failure on the scan data,
        // which no longer fits the patched header either.
        EXPECT_NE(error.find("size"), std::string::npos) << error;
    }
    auto largest = EncodeTestJpeg();
    SetFrameSize(largest, kMaxJpegDimension, 16);
    // Within the limit, so it is decoded (and then fails on the short scan data).
    std::string error;
    EXPECT_FALSE(DecodeJpeg(largest, &error));
    // The limit itself is allowed: a width of exactly kMaxJpegDimension must not bring the size
    // error.
    EXPECT_EQ(error.find("size"), std::string::npos) << error;
}

TEST(JpegDecoderTest, MissingOrUnreadableFileFails) {
    std::string error;
    quorvel_test::ScratchDir scratch;
    const auto missing = scratch.path() / "gdi_no_such_picture.jpg";
    EXPECT_FALSE(DecodeJpegFile(missing, &error));
    EXPECT_NE(error.find("gdi_no_such_picture.jpg"), std::string::npos) << error;

    // Cleared before each new attempt, or the previous message would satisfy the next check.
    error.clear();
    EXPECT_FALSE(DecodeJpegFile(scratch.path(), &error)) << "a directory";
    EXPECT_FALSE(error.empty());

    const auto empty = scratch.path() / "empty.jpg";
    std::ofstream(empty, std::ios::binary).close();
    error.clear();
    EXPECT_FALSE(DecodeJpegFile(empty, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(empty);

    // Refused without waiting for a writer.
    const auto fifo = scratch.path() / "pipe.jpg";
    // Opening a pipe for reading normally blocks until a writer opens it, and none does here. A
    // decoder that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    error.clear();
    EXPECT_FALSE(DecodeJpegFile(fifo, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
}  // namespace sim
