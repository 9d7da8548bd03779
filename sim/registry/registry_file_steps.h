// The file-system steps of a registry save, one call each: the device makes them on the host's
// files; a test can make them on a disk of its own that loses power at any one of them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace sim {

// Each step answers as its POSIX call does: -1 or false with errno set on failure.
class RegistryFileSteps {
  public:
    virtual ~RegistryFileSteps() = default;
    // Creates or truncates `file` for writing, never through a link in its place.
    virtual int Create(const std::filesystem::path& file) = 0;
    // Writes some or all of `bytes`; gives how many.
    virtual ssize_t Write(int fd, std::span<const std::uint8_t> bytes) = 0;
    virtual bool Sync(int fd) = 0;
    virtual bool Close(int fd) = 0;
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual void Remove(const std::filesystem::path& file) = 0;
    // Makes the directory's entries (a rename in it) durable.
    virtual bool SyncDirectory(const std::filesystem::path& directory) = 0;
};

// The host's own files.
RegistryFileSteps& HostFileSteps();

}  // namespace sim
