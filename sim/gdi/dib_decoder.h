// Device-independent bitmaps as bitmap resources hold them: a BITMAPINFOHEADER (or a later
// header of the same start), then the pixel rows, with no file header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sim/gdi/surface.h"

namespace sim {

// Decodes 24-bit and 32-bit uncompressed DIBs (BI_RGB, or BI_BITFIELDS with the standard
// 8-8-8 masks), bottom-up or top-down. Everything else (palettes, RLE, sizes outside
// 1..kMaxDibDimension, data shorter than its rows) fails with *error, when given, set.
constexpr int kMaxDibDimension = 4096;
std::optional<Surface> DecodeDib(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

}  // namespace sim
