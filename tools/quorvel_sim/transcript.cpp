#include "tools/quorvel_sim/transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

std::optional<Transcript> Transcript::Open(const std::string& path, std::string* error) {
    if (path.empty()) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            *error =
                "standard output is open for reading only: nowhere to write the "
                "transcript (give --transcript FILE)";
            return std::nullopt;
        }
        return Transcript(STDOUT_FILENO, false, "standard output");
    }
    const std::string name = Shown(path, kLongestShownPath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot write the transcript to " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return Transcript(fd, true, name);
}

Transcript::Transcript(Transcript&& other) noexcept
    : fd_(other.fd_),
      owned_(other.owned_),
      name_(std::move(other.name_)),
      error_(std::move(other.error_)),
      readerGone_(other.readerGone_) {
    other.owned_ = false;
}

Transcript::~Transcript() {
    if (owned_) ::close(fd_);
}

void Transcript::WriteLine(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!error_.empty() || readerGone_) return;
    const std::string line = text + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) {
            readerGone_ = true;
            return;
        }
        if (n <= 0) {
            error_ = "cannot write the transcript to " + name_ + ": " +
                     (n < 0 ? std::strerror(errno) : "nothing was written");
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string Transcript::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool Transcript::ReaderGone() const {
    std::lock_guard lock(mutex_);
    return readerGone_;
}

}  // namespace runner
