#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "sim/registry/registry_file_steps.h"
#include "sim/registry/registry_record.h"

namespace sim {

// The registry file: the whole registry in one self-checking image.
//
//   "QVREGDAT"              8 bytes of magic
//   u32 format version      1
//   u32 payload size        N
//   payload                 N bytes
//   u32 CRC-32              of everything before it (IEEE polynomial, as zlib)
//
// Payload: u32 key count, then each key: u32 root, u32 path length and the path in UTF-16
// code units, u32 value count, then each value: u32 name length and the name in UTF-16 code
// units, u32 type, u32 data size and the data. All numbers and code units are little-endian.
// Keys come parents first. Nothing may follow the checksum.
inline constexpr std::uint32_t kRegistryFileVersion = 1;

std::vector<std::uint8_t> EncodeRegistryFile(const std::vector<RegistryKeyRecord>& keys);

// False, with the reason in *why, when the image is not a whole, intact registry file. Only
// the layout is checked here; whether the keys make a tree is the store's concern.
bool DecodeRegistryFile(std::span<const std::uint8_t> image, std::vector<RegistryKeyRecord>* keys,
                        std::string* why);

enum class RegistryFileRead { kMissing, kLoaded, kFailed };

// kMissing when there is no such file; kFailed, with a message naming the file in *error,
// when it cannot be read or does not verify. The file itself is never touched.
RegistryFileRead ReadRegistryFile(const std::filesystem::path& file,
                                  std::vector<RegistryKeyRecord>* keys, std::string* error);

// Replaces the file so that a kill at any moment leaves either the old or the new image: the
// image goes to a temporary file beside it, is flushed to disk, renamed over the file, and the
// directory is flushed. `replaced` says whether the rename happened (the new image is the
// file's content); `error` is empty on full success, and names the failing step otherwise
// (after the rename only the directory flush can fail).
struct RegistryFileWrite {
    bool replaced = false;
    std::string error;
};
RegistryFileWrite WriteRegistryFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> image);
// The same save made with `steps` (a test's disk).
RegistryFileWrite WriteRegistryFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> image, RegistryFileSteps& steps);

}  // namespace sim
