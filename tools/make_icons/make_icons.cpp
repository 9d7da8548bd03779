// Writes the program icon (.ico): a navigation keypad on a blue tile, drawn by rule at each
// size so the build remakes the same bytes on every run. Images, in this order: 32x32 in 16
// colours, then 32x32, 16x16 and 48x48 in 256 colours.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The standard 16-colour palette; the 256-colour images start with it too.
constexpr std::array<Rgb, 16> kStandardColours = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
constexpr uint8_t kBlack = 0, kNavy = 4, kSilver = 7, kYellow = 11, kWhite = 15;

// 256-colour images shade the tile from top to bottom with these entries.
constexpr int kShadeFirst = 16, kShadeCount = 16;
constexpr Rgb kShadeTop = {48, 96, 208}, kShadeBottom = {12, 32, 112};

enum class Ink { kClear, kTile, kKey, kArrowKey, kActionKey };

// The design on a 16-unit grid: a rounded tile from 1 to 15 and a 3x3 keypad of 2-unit keys
// at 3, 7 and 11. The four arrow keys are white, the centre (action) key yellow.
Ink InkAt(int x, int y, int size) {
    // Work in half-pixels, so pixel centres are exact: centre = 2x + 1.
    const int cx = 2 * x + 1, cy = 2 * y + 1;
    const int unit2 = 2 * size / 16;  // one grid unit in half-pixels
    const int lo = unit2, hi = 15 * unit2, radius = 2 * unit2;
    if (cx < lo || cx >= hi || cy < lo || cy >= hi) return Ink::kClear;
    const int nx = cx < lo + radius ? lo + radius : (cx > hi - radius ? hi - radius : cx);
    const int ny = cy < lo + radius ? lo + radius : (cy > hi - radius ? hi - radius : cy);
    if ((cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) > radius * radius) return Ink::kClear;

    const int ux = cx / unit2, uy = cy / unit2;  // grid cell of the pixel centre
    auto keyIndex = [](int u) { return u >= 3 && u < 13 && (u - 3) % 4 < 2 ? (u - 3) / 4 : -1; };
    const int column = keyIndex(ux), row = keyIndex(uy);
    if (column < 0 || row < 0) return Ink::kTile;
    if (column == 1 && row == 1) return Ink::kActionKey;
    if (column == 1 || row == 1) return Ink::kArrowKey;
    return Ink::kKey;
}

uint8_t ColourIndex(Ink ink, int y, int size, int bitsPerPixel) {
    switch (ink) {
        case Ink::kClear:
            return kBlack;
        case Ink::kTile:
            return bitsPerPixel == 4 ? kNavy : uint8_t(kShadeFirst + y * kShadeCount / size);
        case Ink::kKey:
            return kSilver;
        case Ink::kArrowKey:
            return kWhite;
        case Ink::kActionKey:
            return kYellow;
    }
    return kBlack;
}

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutDword(std::vector<uint8_t>& out, uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

uint32_t RowStride(int width, int bitsPerPixel) {
    return uint32_t((width * bitsPerPixel + 31) / 32 * 4);
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette, colour bits
// bottom-up, then the 1-bit transparency mask bottom-up.
std::vector<uint8_t> IconImage(int size, int bitsPerPixel) {
    const uint32_t colourStride = RowStride(size, bitsPerPixel);
    const uint32_t maskStride = RowStride(size, 1);
    const uint32_t bitsSize = (colourStride + maskStride) * uint32_t(size);
    const int paletteSize = 1 << bitsPerPixel;

    std::vector<uint8_t> out;
    PutDword(out, 40);
    PutDword(out, uint32_t(size));
    PutDword(out, uint32_t(size * 2));
    PutWord(out, 1);
    PutWord(out, uint32_t(bitsPerPixel));
    PutDword(out, 0);  // BI_RGB
    PutDword(out, bitsSize);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);

    for (int i = 0; i < paletteSize; ++i) {
        Rgb c = {0, 0, 0};
        if (i < int(kStandardColours.size())) {
            c = kStandardColours[size_t(i)];
        } else if (i >= kShadeFirst && i < kShadeFirst + kShadeCount) {
            const int t = i - kShadeFirst, n = kShadeCount - 1;
            auto mix = [&](uint8_t a, uint8_t b) { return uint8_t((a * (n - t) + b * t) / n); };
            c = {mix(kShadeTop.r, kShadeBottom.r), mix(kShadeTop.g, kShadeBottom.g),
                 mix(kShadeTop.b, kShadeBottom.b)};
        }
        out.insert(out.end(), {c.b, c.g, c.r, 0});  // RGBQUAD
    }

    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride, 0);
        for (int x = 0; x < size; ++x) {
            const uint8_t index = ColourIndex(InkAt(x, y, size), y, size, bitsPerPixel);
            if (bitsPerPixel == 8) {
                row[size_t(x)] = index;
            } else {
                row[size_t(x / 2)] |= uint8_t(x % 2 == 0 ? index << 4 : index);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (InkAt(x, y, size) == Ink::kClear) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

struct ImageFormat {
    int size;
    int bitsPerPixel;
};
constexpr std::array<ImageFormat, 4> kImages = {{{32, 4}, {32, 8}, {16, 8}, {48, 8}}};

std::vector<uint8_t> IconFile() {
    std::vector<std::vector<uint8_t>> images;
    for (const ImageFormat& format : kImages)
        images.push_back(IconImage(format.size, format.bitsPerPixel));

    std::vector<uint8_t> out;
    PutWord(out, 0);  // reserved
    PutWord(out, 1);  // icon
    PutWord(out, uint32_t(kImages.size()));
    uint32_t offset = uint32_t(6 + 16 * kImages.size());
    for (size_t i = 0; i < kImages.size(); ++i) {
        const ImageFormat& format = kImages[i];
        out.push_back(uint8_t(format.size));
        out.push_back(uint8_t(format.size));
        out.push_back(format.bitsPerPixel == 4 ? 16 : 0);  // colour count, 0 for 256
        out.push_back(0);
        PutWord(out, 1);  // planes
        PutWord(out, uint32_t(format.bitsPerPixel));
        PutDword(out, uint32_t(images[i].size()));
        PutDword(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> bytes = IconFile();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
