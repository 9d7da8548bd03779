/*
 * Turns the bytes of a bitmap resource into a Surface in one forward pass. The header fields are
 * read and checked first, then the start of the pixels is worked out from the header size, the
 * masks and the colour table, and then the rows are copied. Each check guards the reads and sums
 * that come after it, so their order matters. A failed check leaves through Fail, before a surface
 * of the bitmap's size is allocated.
 */
#include "sim/gdi/dib_decoder.h"

#include <cstdlib>

namespace sim {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kMaxColoursUsed = 256;

// Builds the value byte by byte, low byte first, so neither alignment nor host byte order matters.
// The caller must have checked that at + 3 lies inside the span.
std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::optional<Surface> Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<Surface> DecodeDib(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() < kInfoHeaderSize) return Fail(error, "shorter than a bitmap header");
    const std::uint32_t headerSize = Dword(bytes, 0);
    if (headerSize < kInfoHeaderSize || headerSize > bytes.size()) {
        return Fail(error, "bad bitmap header size " + std::to_string(headerSize));
    }
    const auto width = static_cast<std::int32_t>(Dword(bytes, 4));
    const auto height = static_cast<std::int32_t>(Dword(bytes, 8));
    const std::uint16_t planes = Word(bytes, 12);
    const std::uint16_t bitCount = Word(bytes, 14);
    const std::uint32_t compression = Dword(bytes, 16);
    const std::uint32_t coloursUsed = Dword(bytes, 32);

    // Widened before the sign is dropped: a height of -2147483648 has no positive 32-bit
    // counterpart, but in 64 bits it becomes 2147483648 and is refused below.
    const std::int64_t rows = std::llabs(std::int64_t{height});
    if (width < 1 || width > kMaxDibDimension || rows < 1 || rows > kMaxDibDimension) {
        return Fail(error, "bitmap size outside 1.." + std::to_string(kMaxDibDimension));
    }
    if (planes != 1) return Fail(error, "bitmap with " + std::to_string(planes) + " planes");
    if (bitCount != 24 && bitCount != 32) {
        return Fail(error, std::to_string(bitCount) + "-bit bitmaps are not supported");
    }
    std::size_t offset = headerSize;
    if (compression == kBiBitfields && bitCount == 32) {
        // The masks follow a plain info header and sit inside the later headers.
        std::size_t masksAt = kInfoHeaderSize;
        // With a 40-byte header the three masks push the pixels to byte 52; with a 108-byte header
        // they lie at 40 to 51 inside it, and the pixels still start at 108.
        if (headerSize == kInfoHeaderSize) offset += 12;
        if (bytes.size() < masksAt + 12) return Fail(error, "bitmap masks missing");
        if (Dword(bytes, masksAt) != 0x00FF0000 || Dword(bytes, masksAt + 4) != 0x0000FF00 ||
            Dword(bytes, masksAt + 8) != 0x000000FF) {
            return Fail(error, "bitmap masks other than 8-8-8 are not supported");
        }
    } else if (compression != kBiRgb) {
        // Bitfields at 24 bits end here too.
        return Fail(error, "compressed bitmaps are not supported");
    }
    // A colour table may come with direct colours, as a hint for palette displays.
    if (coloursUsed > kMaxColoursUsed) return Fail(error, "bitmap colour table too large");
    offset += std::size_t{coloursUsed} * 4;

    const std::size_t bytesPerPixel = bitCount / 8;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes with one of padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    const std::size_t needed = offset + stride * static_cast<std::size_t>(rows);
    // The copy loop has no bounds checks of its own and relies on this one.
    if (bytes.size() < needed) return Fail(error, "bitmap data shorter than its rows");

    Surface surface(width, static_cast<int>(rows));
    const bool bottomUp = height > 0;
    for (int y = 0; y < surface.Height(); ++y) {
        // Surface rows run from the top: in a bottom-up bitmap of 3 rows, y = 0 reads stored row
        // 2.
        const int sourceRow = bottomUp ? surface.Height() - 1 - y : y;
        const std::uint8_t* row = bytes.data() + offset + stride * sourceRow;
        auto out = surface.Row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + bytesPerPixel * x;
            // Stored order is blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            out[x] = MakeRgb(pixel[2], pixel[1], pixel[0]);
        }
    }
    return surface;
}

}  // namespace sim
