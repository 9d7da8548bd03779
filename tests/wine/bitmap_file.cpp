/*
 * Turns pixels into the bytes of a BMP file and such bytes back into pixels, all in memory. Both
 * directions share one row-size rule, and both keep pixels top row first while the file may hold
 * its rows the other way up. The encoder writes one fixed layout, and the decoder reads fields at
 * their fixed offsets and checks them before it sizes or fills the bitmap.
 */
#include "wine/bitmap_file.h"

namespace winharness {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

// Low byte first, as BMP stores numbers: 54 in four bytes becomes 36 00 00 00 in hex.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t Get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return value;
}

// Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
std::size_t RowBytes(int width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * (bitsPerPixel / 8) + 3) / 4 * 4;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const Pixel> pixels) {
    const std::size_t row = RowBytes(width, 24);
    const std::size_t size = kFileHeader + kInfoHeader + row * height;
    std::vector<std::uint8_t> out;
    out.reserve(size);
    out.push_back('B');
    out.push_back('M');
    Put(out, static_cast<std::uint32_t>(size), 4);
    Put(out, 0, 4);
    Put(out, kFileHeader + kInfoHeader, 4);
    Put(out, kInfoHeader, 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    Put(out, static_cast<std::uint32_t>(height), 4);  // bottom-up, as most readers expect
    Put(out, 1, 2);
    Put(out, 24, 2);
    // 24 zero bytes fill the info header up to its 40; the first four are the compression field,
    // where 0 means uncompressed.
    for (int i = 0; i < 6; ++i) Put(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Pixel& p = pixels[static_cast<std::size_t>(y) * width + x];
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < row; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t offset = Get(file, 10, 4);
    const auto width = static_cast<std::int32_t>(Get(file, 18, 4));
    const auto height = static_cast<std::int32_t>(Get(file, 22, 4));
    const std::uint32_t bits = Get(file, 28, 2);
    const std::uint32_t compression = Get(file, 30, 4);
    if (width <= 0 || height == 0 || (bits != 24 && bits != 32) || compression != 0) {
        return std::nullopt;
    }
    const bool bottomUp = height > 0;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = bottomUp ? height : -height;
    const std::size_t row = RowBytes(width, static_cast<int>(bits));
    // The offset is compared first, since the unsigned subtraction would wrap if it lay past the
    // end. Dividing by the row size counts whole padded rows; the row is at least 4 bytes because
    // width is positive.
    if (offset > file.size() || (file.size() - offset) / row < std::size_t(bitmap.height)) {
        return std::nullopt;
    }
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // For a bottom-up file of 3 rows, y = 0 reads stored row 2.
        const std::size_t from = offset + row * (bottomUp ? bitmap.height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = from + static_cast<std::size_t>(x) * (bits / 8);
            // Stored as blue, green, red; a fourth byte at 32 bits is skipped.
            bitmap.pixels[static_cast<std::size_t>(y) * width + x] =
                Pixel{file[at + 2], file[at + 1], file[at]};
        }
    }
    return bitmap;
}

}  // namespace winharness
