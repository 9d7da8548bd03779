// Baseline (or progressive) JPEG of a surface, with libjpeg: for the tools that draw the
// program's pictures and for the tests that feed the decoder. Not for the device itself: like
// libjpeg's standard error handler, it ends the process on an error.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/gdi/surface.h"

namespace sim {

struct JpegEncoding {
    int quality = 92;
    bool grey = false;  // one component, the green channel
    bool progressive = false;
};

// Full-resolution colour (no chroma subsampling, as thin shapes on a small screen need), the
// exact integer transform and the standard Huffman tables: the same bytes on every run.
std::vector<std::uint8_t> EncodeJpeg(const Surface& picture, const JpegEncoding& encoding = {});

}  // namespace sim
