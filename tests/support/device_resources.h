// The resources of the image that device tests run as: bitmaps with known pixels, images
// under "GIF" and "JPG", and data that is not what it claims to be.
#pragma once

#include <cstdint>

#include "sim/device/program_image.h"
#include "sim/gdi/surface.h"

namespace quorvel_test {

using sim::MakeRgb;
using sim::ProgramImage;
using sim::Rgb;
using sim::Surface;

constexpr std::uint16_t kPatternBitmap = 1;   // RT_BITMAP: SmallPattern(), 24-bit bottom-up
constexpr std::uint16_t kTopDownBitmap = 2;   // RT_BITMAP: WidePattern(), 32-bit top-down
constexpr std::uint16_t kPaletteBitmap = 3;   // RT_BITMAP: 8 bits a pixel, not supported
constexpr std::uint16_t kSentinelBitmap = 4;  // RT_BITMAP: 5 x 4 of kSentinel
constexpr std::uint16_t kCanvasBitmap = 5;    // RT_BITMAP: 80 x 24 of white
constexpr std::uint16_t kGifImage = 7;        // "GIF": the program's picture 113 (JPEG)
constexpr std::uint16_t kJpgOnlyImage = 8;    // "JPG" only: the program's picture 111
constexpr std::uint16_t kBrokenGifImage = 9;  // "GIF": half of the program's picture 112
constexpr std::uint16_t kMissingResource = 99;

constexpr Rgb kSentinel = MakeRgb(0x12, 0x34, 0x56);

Surface SmallPattern();  // 3 x 2
Surface WidePattern();   // 4 x 3

// The device image with these resources (and the program's entry).
ProgramImage DeviceTestImage();

}  // namespace quorvel_test
