#include "tools/quorvel_sim/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

// 0 when `path` could be opened for writing, made where it is missing; else the errno that
// says why not.
int WhyNotWritable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT) return errno;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::optional<RecordingFile> RecordingFile::Check(const std::string& path, std::string head,
                                                  std::string* error) {
    const std::string name = Shown(path, kLongestShownPath);
    if (const int why = WhyNotWritable(path); why != 0) {
        *error = "cannot write the recording to " + name + ": " + std::strerror(why);
        return std::nullopt;
    }
    return RecordingFile(path, name, std::move(head));
}

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      head_(std::move(other.head_)),
      fd_(other.fd_),
      error_(std::move(other.error_)) {
    other.fd_ = -1;
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordingFile::Make() {
    if (!error_.empty()) return false;
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot write the recording to " + name_ + ": " + std::strerror(errno);
        return false;
    }
    return Append(head_);
}

bool RecordingFile::Write(std::string_view text) {
    return Make() && Append(text);
}

bool RecordingFile::Append(std::string_view text) {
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
