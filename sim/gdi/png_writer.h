// PNG encoding of a surface, for the device's screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/gdi/surface.h"

namespace sim {

// The surface as an 8-bit RGB PNG. Fails (with *error set, when given) only if
// libpng does, or for an empty surface, which PNG cannot hold.
std::optional<std::vector<std::uint8_t>> EncodePng(const Surface& surface,
                                                   std::string* error = nullptr);

// Encodes the surface and writes it to path, replacing any file there. On
// failure no partial file is left behind.
bool WritePng(const Surface& surface, const std::filesystem::path& path,
              std::string* error = nullptr);

}  // namespace sim
