// The device's file system: one host directory, and the streams that the device runtime's
// fopen has open on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform.h"
#include "sim/files/device_path.h"

namespace sim {

// Not synchronised: the device calls it under its lock.
class DeviceFiles {
  public:
    DeviceFiles() = default;
    ~DeviceFiles();
    DeviceFiles(const DeviceFiles&) = delete;
    DeviceFiles& operator=(const DeviceFiles&) = delete;

    // Where the file system lives on the host; created when missing.
    void SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return root_; }
    ResolvedPath Resolve(std::u16string_view devicePath) const;

    // fopen: modes "r", "w" or "a", each optionally with "+", with "b" or "t" anywhere after
    // the first letter (files are always binary). A stream of `pid`, or null with *error set.
    void* Open(std::uint32_t pid, std::u16string_view devicePath, std::string_view mode,
               DWORD* error);
    // fwrite: the whole elements written to a stream of `pid`; 0 for any other stream.
    std::size_t Write(std::uint32_t pid, void* stream, const void* data, std::size_t size,
                      std::size_t count);
    // fclose: false for a handle that is no open stream of `pid`.
    bool Close(std::uint32_t pid, void* stream);
    void CloseAllOf(std::uint32_t pid);

    // DeleteFileW. A file that a stream has open cannot be deleted (ERROR_SHARING_VIOLATION).
    bool Delete(std::u16string_view devicePath, DWORD* error);

    // The driver's access, around the device runtime: whole files, folders made as needed.
    bool WriteWhole(std::u16string_view devicePath, std::span<const std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> ReadWhole(std::u16string_view devicePath) const;
    bool IsFile(std::u16string_view devicePath) const;
    // Whether a path this file system resolved names a file, from what the lookup found.
    static bool IsFile(const ResolvedPath& resolved);

  private:
    struct Stream {
        std::FILE* file = nullptr;
        std::uint32_t pid = 0;
        std::filesystem::path path;
    };
    Stream* Find(std::uint32_t pid, void* stream);
    bool IsOpen(const std::filesystem::path& path) const;

    std::filesystem::path root_;
    std::map<std::uintptr_t, Stream> streams_;
    std::uintptr_t nextStream_ = 0x00E00000;
};

}  // namespace sim
