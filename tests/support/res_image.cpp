/*
 * Builds .res images and bitmaps byte by byte and fetches the program's own pictures for
 * comparison. Small helpers append little-endian values to a growing buffer; entries are put
 * together from them, and an image is entries joined end to end. Entries have to start on 4-byte
 * boundaries, so each one is padded at its end for the sake of the next.
 */
#include "support/res_image.h"

#include <cstdlib>

#include "sim/gdi/jpeg_decoder.h"
#include "sim/image/program_resources.h"

using namespace sim;

namespace quorvel_test {

namespace {

void PutWord(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutDword(Bytes& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

// A number is marked by a leading 0xFFFF word, so 5 becomes FF FF 05 00; a name is its UTF-16
// units and a zero word.
void PutKey(Bytes& out, const ResourceKey& key) {
    if (key.isNumber) {
        PutWord(out, 0xFFFF);
        PutWord(out, key.number);
        return;
    }
    for (char16_t c : key.name) PutWord(out, c);
    PutWord(out, 0);
}

// Counts from the start of the buffer, so the buffer itself has to begin on a boundary.
void PadTo4(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

Bytes ResEntry(const ResourceKey& type, const ResourceKey& name, const Bytes& data) {
    Bytes names;
    PutKey(names, type);
    PutKey(names, name);
    PadTo4(names);
    Bytes out;
    // The data's size leaves out the padding added after it.
    PutDword(out, static_cast<std::uint32_t>(data.size()));
    // The header size counts the two size fields (8), the padded keys and the 16 bytes of fixed
    // fields below. Two numbered keys take 8 bytes, which makes 32.
    PutDword(out, static_cast<std::uint32_t>(8 + names.size() + 16));
    out.insert(out.end(), names.begin(), names.end());
    PutDword(out, 0);      // data version
    PutWord(out, 0x1030);  // memory flags
    PutWord(out, 0x409);   // language
    PutDword(out, 0);      // version
    PutDword(out, 0);      // characteristics
    out.insert(out.end(), data.begin(), data.end());
    PadTo4(out);
    return out;
}

Bytes ResImage(const std::vector<Bytes>& entries) {
    Bytes leading;
    PutDword(leading, 0);
    PutDword(leading, 32);
    // Written low word first, this is FF FF 00 00, the numbered key 0, once for the type and once
    // for the name.
    PutDword(leading, 0x0000FFFF);
    PutDword(leading, 0x0000FFFF);
    for (int i = 0; i < 4; ++i) PutDword(leading, 0);
    return WithEntries(leading, entries);
}

Bytes WithEntries(std::span<const std::uint8_t> image, const std::vector<Bytes>& entries) {
    Bytes out(image.begin(), image.end());
    PadTo4(out);
    for (const Bytes& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

Bytes Dib(const Surface& pixels, int bitCount, bool topDown) {
    const int width = pixels.Width();
    const int height = pixels.Height();
    // Rows are rounded up to whole 4-byte units: three pixels of 24 bits need 9 bytes and take 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    Bytes out;
    PutDword(out, 40);
    PutDword(out, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored from the top down.
    PutDword(out, static_cast<std::uint32_t>(topDown ? -height : height));
    PutWord(out, 1);
    PutWord(out, static_cast<std::uint16_t>(bitCount));
    for (int i = 0; i < 6; ++i) PutDword(out, 0);  // BI_RGB, sizes, resolutions, colours
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const Rgb pixel = pixels.Pixel(x, y);
            out.push_back(BlueOf(pixel));
            out.push_back(GreenOf(pixel));
            out.push_back(RedOf(pixel));
            if (bitCount == 32) out.push_back(0);
        }
        // Fills the row up to its stride with zeros.
        out.resize(start + stride, 0);
    }
    return out;
}

Surface Pattern(int width, int height) {
    Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 13 and 29 are odd, so red and green wrap at 256 without repeating sooner; pixels
            // stay distinct in pictures of up to 256 by 256.
            surface.SetPixel(x, y,
                             MakeRgb(static_cast<std::uint8_t>(0x11 + 13 * x),
                                     static_cast<std::uint8_t>(0x22 + 29 * y),
                                     static_cast<std::uint8_t>(0x90 ^ (x * 7 + y))));
        }
    }
    return surface;
}

Bytes ProgramPicture(std::uint16_t id) {
    std::string error;
    std::optional<ResourceFile> resources = ResourceFile::Parse(ProgramResources(), &error);
    // Resources that do not parse end the whole test program, while an unknown id only gives empty
    // bytes.
    if (!resources) std::abort();
    const ResourceEntry* entry =
        resources->Find(ResourceKey::Name(u"JPG"), ResourceKey::Number(id));
    if (entry == nullptr) return {};
    return Bytes(entry->data.begin(), entry->data.end());
}

Surface DecodedProgramPicture(std::uint16_t id) {
    std::optional<Surface> decoded = DecodeJpeg(ProgramPicture(id));
    // A picture that does not decode comes back as a default-made surface, not as an error.
    return decoded ? *decoded : Surface();
}

}  // namespace quorvel_test
