// Bitmap resources (DIBs) as LoadBitmapW decodes them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/gdi/dib_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<sim::Surface> pixels =
        sim::DecodeDib(std::span<const std::uint8_t>(data, size), &error);
    if (!pixels) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Every pixel came from the data: three bytes of it at least, after a 40-byte header.
    FUZZ_CHECK(pixels->Width() >= 1 && pixels->Width() <= sim::kMaxDibDimension);
    FUZZ_CHECK(pixels->Height() >= 1 && pixels->Height() <= sim::kMaxDibDimension);
    FUZZ_CHECK(40 + std::size_t(pixels->Width()) * std::size_t(pixels->Height()) * 3 <= size);
    return 0;
}
