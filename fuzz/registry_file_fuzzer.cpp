// The registry file loader: the file's layout, then the store that builds the key tree from
// it. Most inputs would stop at the checksum, so an input that does not start as a registry
// file does ('Q') is taken, after its first byte, as a payload and wrapped in a header and
// checksum that hold.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "sim/registry/registry_file.h"
#include "sim/registry/registry_store.h"

namespace {

// CRC-32 (IEEE polynomial, as zlib), the file's checksum.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A registry file whose header and checksum hold around `payload`.
std::vector<std::uint8_t> Wrapped(std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> image = {'Q', 'V', 'R', 'E', 'G', 'D', 'A', 'T'};
    PutU32(&image, sim::kRegistryFileVersion);
    PutU32(&image, static_cast<std::uint32_t>(payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    PutU32(&image, Crc32(image));
    return image;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FUZZ_CHECK(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image;
    if (size > 0 && data[0] != 'Q') {
        image = Wrapped(std::span<const std::uint8_t>(data + 1, size - 1));
    } else {
        image.assign(data, data + size);
    }

    // The layout alone: an image that decodes is exactly the encoding of what it holds.
    std::vector<sim::RegistryKeyRecord> keys;
    std::string why;
    if (sim::DecodeRegistryFile(image, &keys, &why)) {
        FUZZ_CHECK(sim::EncodeRegistryFile(keys) == image);
    } else {
        FUZZ_CHECK(!why.empty());
    }

    // The store from the file: a file it refuses stays as it was; one it takes, saved again,
    // loads as the same registry.
    const std::filesystem::path& dir = FuzzScratchDir();
    const std::filesystem::path file = dir / sim::RegistryStore::kFileName;
    WriteAll(file, image);
    std::string error;
    std::unique_ptr<sim::RegistryStore> store = sim::RegistryStore::Open(dir, &error);
    if (!store) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(ReadAll(file) == image);
        return 0;
    }
    const std::vector<sim::RegistryKeyRecord> snapshot = store->Snapshot();
    store.reset();
    WriteAll(file, sim::EncodeRegistryFile(snapshot));
    std::unique_ptr<sim::RegistryStore> again = sim::RegistryStore::Open(dir, &error);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(again->Snapshot() == snapshot);
    return 0;
}
