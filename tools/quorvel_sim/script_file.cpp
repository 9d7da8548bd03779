#include "tools/quorvel_sim/script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>

#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

// Reads a file descriptor for an istream and keeps the errno of a failed read, which a
// file stream would turn into a plain end of input (a folder reads as an empty script so).
class DescriptorBuffer : public std::streambuf {
  public:
    DescriptorBuffer(int fd, std::string* copy) : fd_(fd), copy_(copy) {}
    int Error() const { return error_; }

  protected:
    int_type underflow() override {
        if (error_ != 0) return traits_type::eof();
        ssize_t n = 0;
        do {
            n = ::read(fd_, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) error_ = errno;
        if (n <= 0) return traits_type::eof();
        if (copy_ != nullptr) copy_->append(buffer_.data(), static_cast<std::size_t>(n));
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    int fd_;
    std::string* copy_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace

std::optional<std::vector<ScriptStep>> LoadScript(const std::string& path, std::string* error,
                                                  std::string* text) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "<stdin>" : Shown(path, kLongestShownPath);
    const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read script " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (text != nullptr) text->clear();
    DescriptorBuffer buffer(fd, text);
    std::istream input(&buffer);
    ScriptError bad;
    std::optional<std::vector<ScriptStep>> steps = ParseScript(input, &bad);
    if (!standardInput) ::close(fd);
    if (buffer.Error() != 0) {
        *error = "cannot read script " + name + ": " + std::strerror(buffer.Error());
        return std::nullopt;
    }
    if (!steps) {
        *error = ScriptName(path) + ":" + std::to_string(bad.line) + ": " + bad.message;
        return std::nullopt;
    }
    return steps;
}

std::string ScriptName(const std::string& path) {
    if (path.empty()) return "<built-in>";
    if (path == "-") return "<stdin>";
    // A plain name as editors and compilers write it.
    const std::string shown = Shown(path, kLongestShownPath);
    return shown == "'" + path + "'" ? path : shown;
}

}  // namespace runner
