#include "tools/quorvel_sim/recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

std::optional<RecordingFile> RecordingFile::Create(const std::string& path, std::string* error) {
    const std::string name = Shown(path, kLongestShownPath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot write the recording to " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return RecordingFile(fd, name);
}

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), error_(std::move(other.error_)) {
    other.fd_ = -1;
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordingFile::Write(std::string_view text) {
    if (!error_.empty()) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "cannot write the recording to " + name_ + ": " +
                     (n < 0 ? std::strerror(errno) : "nothing was written");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace runner
