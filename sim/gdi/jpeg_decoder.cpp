#include "sim/gdi/jpeg_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace sim {

namespace {

// libjpeg reports errors through callbacks that must not return; this one
// jumps back to Decode. Warnings (corrupt or truncated data, which libjpeg
// would otherwise paper over with grey) jump back too.
struct ErrorManager {
    jpeg_error_mgr base;  // first, so a jpeg_error_mgr* converts back
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->base.format_message(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace output only
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->base.format_message(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

enum class Outcome { kDecoded, kLibjpegFailed, kBadSize };

// Everything with a destructor lives in DecodeJpeg, above the function that
// calls setjmp, so the longjmp skips none. The libjpeg state lives there too:
// nothing local to Decode is read after a jump.
struct DecodeState {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
};

struct DecodeTarget {
    Surface* surface;
};

void PrepareTarget(DecodeTarget target, int width, int height) {
    *target.surface = Surface(width, height, kBlack);
}

// A surface's pixel is 0x00RRGGBB: in memory on this little-endian host, blue, green, red and
// a byte that libjpeg leaves as it likes. Decoding straight into the rows saves a copy.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(Rgb) == 4);

Outcome Decode(const std::uint8_t* data, std::size_t size, DecodeTarget target,
               DecodeState* state) {
    jpeg_decompress_struct& cinfo = state->cinfo;
    cinfo.err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = OnError;
    state->errors.base.emit_message = OnMessage;
    state->errors.message[0] = '\0';

    if (setjmp(state->errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kLibjpegFailed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width < 1 || cinfo.image_height < 1 ||
        cinfo.image_width > static_cast<JDIMENSION>(kMaxJpegDimension) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxJpegDimension)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::kBadSize;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    PrepareTarget(target, width, height);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        Rgb* out = target.surface->Row(y).data();
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        for (int x = 0; x < width; ++x) out[x] &= 0x00FFFFFF;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return Outcome::kDecoded;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Surface> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty JPEG data");
        return std::nullopt;
    }
    Surface surface;
    DecodeState state;
    switch (Decode(bytes.data(), bytes.size(), DecodeTarget{&surface}, &state)) {
        case Outcome::kDecoded:
            return surface;
        case Outcome::kBadSize:
            SetError(error, "JPEG image size outside 1.." + std::to_string(kMaxJpegDimension));
            return std::nullopt;
        case Outcome::kLibjpegFailed:
            break;
    }
    SetError(error, std::string("JPEG decoding failed: ") + state.errors.message);
    return std::nullopt;
}

std::optional<Surface> DecodeJpegFile(const std::filesystem::path& path, std::string* error) {
    // One open, one look at what was opened and one read: a FIFO or a device neither blocks
    // the open nor is read, and the size checked is that of the file read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, "cannot read " + path.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat status {};
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "a folder" : "not a regular file";
    } else if (static_cast<std::uintmax_t>(status.st_size) > kMaxJpegFileBytes) {
        close(fd);
        SetError(error, path.string() + " is too large for a JPEG picture");
        return std::nullopt;
    } else {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = n < 0 ? std::strerror(errno) : "the file became shorter";
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    if (!why.empty()) {
        SetError(error, "cannot read " + path.string() + ": " + why);
        return std::nullopt;
    }
    return DecodeJpeg(bytes, error);
}

}  // namespace sim
