#include "sim/registry/registry_file_steps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

namespace {

class HostSteps final : public RegistryFileSteps {
  public:
    int Create(const std::filesystem::path& file) override {
        return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    }
    ssize_t Write(int fd, std::span<const std::uint8_t> bytes) override {
        return ::write(fd, bytes.data(), bytes.size());
    }
    bool Sync(int fd) override { return ::fsync(fd) == 0; }
    bool Close(int fd) override { return ::close(fd) == 0; }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    void Remove(const std::filesystem::path& file) override { ::unlink(file.c_str()); }
    bool SyncDirectory(const std::filesystem::path& directory) override {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return synced;
    }
};

}  // namespace

RegistryFileSteps& HostFileSteps() {
    // The guard of a local static is the compiler's: its branch for a second thread arriving
    // during the construction is no decision of this file.
    static HostSteps steps;  // GCOVR_EXCL_BR_LINE
    return steps;
}

}  // namespace sim
