// Reads a PNG back with libpng's own simplified reader, independent of the device's writer.
#pragma once

#include <png.h>

#include <filesystem>
#include <optional>

#include "sim/gdi/surface.h"

namespace quorvel_test {

// The picture as RGB pixels; nullopt when it cannot be read. `format`, when given, gets the
// file's own pixel format (PNG_FORMAT_...).
std::optional<sim::Surface> ReadPng(const std::filesystem::path& path,
                                    png_uint_32* format = nullptr);

}  // namespace quorvel_test
