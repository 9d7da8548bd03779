// The file --record writes: made before anything runs, and written as the session goes, each
// piece straight to the file, so that what was written stays however the run ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runner {

class RecordingFile {
  public:
    // `path` made or emptied; nullopt, with the reason in *error, when it cannot be.
    static std::optional<RecordingFile> Create(const std::string& path, std::string* error);
    RecordingFile(RecordingFile&& other) noexcept;
    RecordingFile& operator=(RecordingFile&&) = delete;
    ~RecordingFile();

    // False once a write has failed; nothing more is written then.
    bool Write(std::string_view text);
    // The first failure ("cannot write the recording to NAME: reason"), or empty.
    const std::string& Error() const { return error_; }

  private:
    RecordingFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    int fd_ = -1;
    std::string name_;
    std::string error_;
};

}  // namespace runner
