// 24-bit BMP files: the driver writes its screenshots so on Windows, the check reads them back
// on Linux. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace winharness {

struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // top row first
};

// Pixels top row first, width * height of them.
std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const Pixel> pixels);

// An uncompressed 24- or 32-bit BMP, bottom-up or top-down; nullopt for anything else or a
// file shorter than its header says.
std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> file);

}  // namespace winharness
