// The runner's transcript: one JSON line an event, written as it happens, to a file or to
// standard output. A write that fails is kept, not lost: the run then ends with an error; but a
// reader that has gone (a closed pipe, as `| head -1` leaves) only ends the writing.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace runner {

class Transcript {
  public:
    // Opens the transcript: `path` replaced, or standard output when it is empty. Nullopt, with
    // the reason in *error, when it cannot be written (standard output open for reading).
    static std::optional<Transcript> Open(const std::string& path, std::string* error);
    Transcript(Transcript&& other) noexcept;
    Transcript& operator=(Transcript&&) = delete;
    ~Transcript();

    // Safe from any thread. After the first failure nothing more is written.
    void WriteLine(const std::string& line);
    // The first failure ("cannot write the transcript to NAME: reason"), or empty.
    std::string Error() const;
    // The pipe's reader has gone: nothing more is written, and the run may end as a filter's.
    bool ReaderGone() const;

  private:
    Transcript(int fd, bool owned, std::string name) : fd_(fd), owned_(owned), name_(name) {}

    mutable std::mutex mutex_;
    int fd_ = -1;
    bool owned_ = false;
    std::string name_;
    std::string error_;
    bool readerGone_ = false;
};

}  // namespace runner
