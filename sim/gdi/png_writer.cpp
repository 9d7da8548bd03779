#include "sim/gdi/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sim {

namespace {

struct PngOutput {
    std::vector<std::uint8_t>* bytes;
    std::string message;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    out->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    // An exception must not cross libpng's frames: turn it into a libpng error.
    bool appended = false;
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
        appended = true;
    } catch (...) {
    }
    if (!appended) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// Everything with a destructor lives in EncodePng, above the function that
// calls setjmp, so libpng's longjmp skips none.
bool Encode(const Surface& surface, PngOutput* out, std::vector<png_byte>* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, out, OnError, OnWarning);
    if (!png) {
        out->message = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        out->message = "libpng could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, OnWrite, OnFlush);
    const auto width = static_cast<png_uint_32>(surface.Width());
    const auto height = static_cast<png_uint_32>(surface.Height());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte* bytes = row->data();
    for (int y = 0; y < surface.Height(); ++y) {
        const Rgb* pixels = surface.Row(y).data();
        for (int x = 0; x < surface.Width(); ++x) {
            bytes[3 * x] = RedOf(pixels[x]);
            bytes[3 * x + 1] = GreenOf(pixels[x]);
            bytes[3 * x + 2] = BlueOf(pixels[x]);
        }
        png_write_row(png, bytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void SetPngError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const Surface& surface, std::string* error) {
    if (surface.Width() < 1 || surface.Height() < 1) {
        SetPngError(error, "cannot encode an empty surface as PNG");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(surface.Width()) * surface.Height() * 3 + 1024);
    std::vector<png_byte> row(static_cast<std::size_t>(surface.Width()) * 3);
    PngOutput out{&bytes, {}};
    if (!Encode(surface, &out, &row)) {
        SetPngError(error, "PNG encoding failed: " + out.message);
        return std::nullopt;
    }
    return bytes;
}

bool WritePng(const Surface& surface, const std::filesystem::path& path, std::string* error) {
    auto bytes = EncodePng(surface, error);
    if (!bytes) return false;
    // POSIX calls rather than a file stream, so that a failure can say why. Not blocking, and
    // only into a regular file: opening a FIFO of that name would wait for a reader for ever.
    struct stat info {};
    const bool present = ::stat(path.c_str(), &info) == 0;
    if (present && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        SetPngError(error, "cannot write " + path.string() + ": not a regular file");
        return false;
    }
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        SetPngError(error, "cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetPngError(error, "cannot write " + path.string() + ": not a regular file");
        return false;
    }
    int failure = 0;
    for (std::size_t done = 0; done < bytes->size() && failure == 0;) {
        const ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    SetPngError(error, "cannot write " + path.string() + ": " + std::strerror(failure));
    return false;
}

}  // namespace sim
