/*
 * Decodes a PNG in libpng's two steps, header first and then pixels, into a packed RGB buffer that
 * is copied into a surface.
 */
#include "support/png_reader.h"

#include <cstring>
#include <vector>

namespace quorvel_test {

std::optional<sim::Surface> ReadPng(const std::filesystem::path& path, png_uint_32* format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Taken here because the next line replaces it with the format asked of libpng, on which the
    // buffer size also depends.
    if (format) *format = image.format;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    sim::Surface s(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            // Rows are packed at three bytes a pixel: at width 10, pixel (2, 1) starts at byte 36.
            const png_byte* p = &bytes[(static_cast<std::size_t>(y) * s.Width() + x) * 3];
            s.SetPixel(x, y, sim::MakeRgb(p[0], p[1], p[2]));
        }
    }
    return s;
}

}  // namespace quorvel_test
