#include "sim/registry/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace sim {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'V', 'R', 'E', 'G', 'D', 'A', 'T'};
constexpr std::size_t kHeaderSize = kMagic.size() + 4 + 4;
constexpr std::size_t kChecksumSize = 4;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>* out, const std::u16string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) {
        out->push_back(static_cast<std::uint8_t>(c & 0xFFu));
        out->push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

std::uint32_t GetU32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Bounds-checked reading of the payload; every read fails once one has run past the end.
class PayloadReader {
  public:
    explicit PayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool U32(std::uint32_t* v) {
        if (bytes_.size() - pos_ < 4) return false;
        *v = GetU32At(bytes_, pos_);
        pos_ += 4;
        return true;
    }

    bool Text(std::u16string* text) {
        std::uint32_t length = 0;
        if (!U32(&length) || (bytes_.size() - pos_) / 2 < length) return false;
        text->resize(length);
        for (std::uint32_t i = 0; i < length; ++i) {
            (*text)[i] = static_cast<char16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
            pos_ += 2;
        }
        return true;
    }

    bool Bytes(std::vector<std::uint8_t>* data) {
        std::uint32_t size = 0;
        if (!U32(&size) || bytes_.size() - pos_ < size) return false;
        data->assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
        pos_ += size;
        return true;
    }

    bool AtEnd() const { return pos_ == bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

std::string Quoted(const std::filesystem::path& file) {
    return "'" + file.string() + "'";
}

std::string SystemError(const char* step, const std::filesystem::path& file, int err) {
    return std::string(step) + " " + Quoted(file) + ": " + std::strerror(err);
}

bool WriteAll(RegistryFileSteps& steps, int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = steps.Write(fd, bytes.subspan(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeRegistryFile(const std::vector<RegistryKeyRecord>& keys) {
    std::vector<std::uint8_t> payload;
    PutU32(&payload, static_cast<std::uint32_t>(keys.size()));
    for (const RegistryKeyRecord& key : keys) {
        PutU32(&payload, key.root);
        PutText(&payload, key.path);
        PutU32(&payload, static_cast<std::uint32_t>(key.values.size()));
        for (const RegistryNamedValue& value : key.values) {
            PutText(&payload, value.name);
            PutU32(&payload, value.value.type);
            PutU32(&payload, static_cast<std::uint32_t>(value.value.data.size()));
            payload.insert(payload.end(), value.value.data.begin(), value.value.data.end());
        }
    }

    std::vector<std::uint8_t> image(kMagic.begin(), kMagic.end());
    PutU32(&image, kRegistryFileVersion);
    PutU32(&image, static_cast<std::uint32_t>(payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    PutU32(&image, Crc32(image));
    return image;
}

bool DecodeRegistryFile(std::span<const std::uint8_t> image, std::vector<RegistryKeyRecord>* keys,
                        std::string* why) {
    if (image.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), image.begin())) {
        *why = "not a registry file (bad magic)";
        return false;
    }
    if (image.size() < kHeaderSize + kChecksumSize) {
        *why = "truncated header";
        return false;
    }
    const std::uint32_t version = GetU32At(image, kMagic.size());
    const std::uint32_t payloadSize = GetU32At(image, kMagic.size() + 4);
    if (image.size() - kHeaderSize - kChecksumSize < payloadSize) {
        *why = "truncated (" + std::to_string(image.size()) + " bytes, the header announces " +
               std::to_string(kHeaderSize + payloadSize + kChecksumSize) + ")";
        return false;
    }
    if (image.size() != kHeaderSize + payloadSize + kChecksumSize) {
        *why = "unexpected bytes after the checksum";
        return false;
    }
    const std::size_t checked = kHeaderSize + payloadSize;
    if (Crc32(image.first(checked)) != GetU32At(image, checked)) {
        *why = "checksum mismatch";
        return false;
    }
    // The version is trusted only once the checksum holds.
    if (version != kRegistryFileVersion) {
        *why = "unsupported format version " + std::to_string(version);
        return false;
    }

    PayloadReader reader(image.subspan(kHeaderSize, payloadSize));
    std::vector<RegistryKeyRecord> decoded;
    std::uint32_t keyCount = 0;
    bool ok = reader.U32(&keyCount);
    for (std::uint32_t k = 0; ok && k < keyCount; ++k) {
        RegistryKeyRecord key;
        std::uint32_t valueCount = 0;
        ok = reader.U32(&key.root) && reader.Text(&key.path) && reader.U32(&valueCount);
        for (std::uint32_t v = 0; ok && v < valueCount; ++v) {
            RegistryNamedValue value;
            ok = reader.Text(&value.name) && reader.U32(&value.value.type) &&
                 reader.Bytes(&value.value.data);
            if (ok) key.values.push_back(std::move(value));
        }
        if (ok) decoded.push_back(std::move(key));
    }
    if (!ok || !reader.AtEnd()) {
        *why = "malformed payload";
        return false;
    }
    *keys = std::move(decoded);
    return true;
}

RegistryFileRead ReadRegistryFile(const std::filesystem::path& file,
                                  std::vector<RegistryKeyRecord>* keys, std::string* error) {
    // Not blocking: opening a FIFO put in the file's place would wait for a writer for ever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return RegistryFileRead::kMissing;
        *error = SystemError("cannot open the registry file", file, errno);
        return RegistryFileRead::kFailed;
    }
    std::vector<std::uint8_t> image;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = SystemError("cannot inspect the registry file", file, errno);
        ::close(fd);
        return RegistryFileRead::kFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = "cannot read the registry file " + Quoted(file) + ": not a regular file";
        ::close(fd);
        return RegistryFileRead::kFailed;
    }
    std::array<std::uint8_t, 64 * 1024> chunk{};
    while (true) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = SystemError("cannot read the registry file", file, errno);
            ::close(fd);
            return RegistryFileRead::kFailed;
        }
        if (n == 0) break;
        image.insert(image.end(), chunk.begin(), chunk.begin() + n);
    }
    ::close(fd);

    std::string why;
    if (!DecodeRegistryFile(image, keys, &why)) {
        *error = "the registry file " + Quoted(file) + " is damaged: " + why;
        return RegistryFileRead::kFailed;
    }
    return RegistryFileRead::kLoaded;
}

RegistryFileWrite WriteRegistryFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> image) {
    return WriteRegistryFile(file, image, HostFileSteps());
}

RegistryFileWrite WriteRegistryFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> image, RegistryFileSteps& steps) {
    RegistryFileWrite result;
    std::filesystem::path temporary = file;
    temporary += ".new";

    // Never through a link put in its place, which would take the image elsewhere.
    const int fd = steps.Create(temporary);
    if (fd < 0) {
        result.error = SystemError("cannot create", temporary, errno);
        return result;
    }
    if (!WriteAll(steps, fd, image) || !steps.Sync(fd)) {
        result.error = SystemError("cannot write", temporary, errno);
        steps.Close(fd);
        steps.Remove(temporary);
        return result;
    }
    if (!steps.Close(fd)) {
        result.error = SystemError("cannot write", temporary, errno);
        steps.Remove(temporary);
        return result;
    }
    if (!steps.Rename(temporary, file)) {
        result.error = SystemError("cannot rename the new registry file over", file, errno);
        steps.Remove(temporary);
        return result;
    }
    result.replaced = true;

    // Makes the rename itself durable; the file's content is already the new image.
    std::filesystem::path directory = file.parent_path();
    if (directory.empty()) directory = ".";
    if (!steps.SyncDirectory(directory)) {
        result.error = SystemError("cannot flush the directory", directory, errno);
    }
    return result;
}

}  // namespace sim
