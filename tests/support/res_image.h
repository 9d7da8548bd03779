// Test data for the device: .res images with chosen resources, bitmaps in the DIB layout of
// bitmap resources, and the program's own pictures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/gdi/surface.h"
#include "sim/resources/res_file.h"

namespace quorvel_test {

using sim::ResourceKey;
using sim::Surface;

using Bytes = std::vector<std::uint8_t>;

// One entry as the resource compiler writes it.
Bytes ResEntry(const ResourceKey& type, const ResourceKey& name, const Bytes& data);
// A whole image: the leading empty entry, then `entries`.
Bytes ResImage(const std::vector<Bytes>& entries);
// `image` with `entries` after its own (a .res image is its entries one after another).
Bytes WithEntries(std::span<const std::uint8_t> image, const std::vector<Bytes>& entries);

// A BITMAPINFOHEADER and the rows of `pixels`, 24 or 32 bits, bottom-up unless topDown.
Bytes Dib(const Surface& pixels, int bitCount, bool topDown = false);
// A picture whose pixels all differ, so that a pixel from the wrong place shows.
Surface Pattern(int width, int height);

// The bytes of the program's "JPG" resource `id`, as its resources hold them.
Bytes ProgramPicture(std::uint16_t id);
// The same picture as the device's decoder gives it.
Surface DecodedProgramPicture(std::uint16_t id);

}  // namespace quorvel_test
