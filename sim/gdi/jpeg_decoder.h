// JPEG decoding for the device's image loader. Damaged input is an ordinary
// failure: never a crash, a hang or an exit of the host process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "sim/gdi/surface.h"

namespace sim {

// Larger pictures are refused: nothing on a phone screen needs them, and a
// damaged header must not make the decoder ask for gigabytes.
constexpr int kMaxJpegDimension = 4096;
// Files above this size are refused before they are read.
constexpr std::uintmax_t kMaxJpegFileBytes = 32u << 20;

// Decodes a complete JPEG image (baseline or progressive, colour or grey).
// Fails on any libjpeg error or warning (corrupt data, premature end of data),
// on a width or height outside 1..kMaxJpegDimension and on empty input. On
// failure *error, when given, says why.
std::optional<Surface> DecodeJpeg(std::span<const std::uint8_t> bytes,
                                  std::string* error = nullptr);

// Reads the file and decodes it as DecodeJpeg does; a missing or unreadable
// file fails the same way.
std::optional<Surface> DecodeJpegFile(const std::filesystem::path& path,
                                      std::string* error = nullptr);

}  // namespace sim
