// The file --record writes: checked before anything runs, but made (or emptied) only once the
// window is open, so that a run that never opens it leaves an earlier recording as it was;
// then written as the session goes, each piece straight to the file, so that what was written
// stays however the run ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runner {

class RecordingFile {
  public:
    // Nothing made or changed yet: nullopt, with the reason in *error, when `path` could not
    // be made or emptied (its folder missing or not writable, a folder in its place). `head`
    // goes first, when the file is made.
    static std::optional<RecordingFile> Check(const std::string& path, std::string head,
                                              std::string* error);
    RecordingFile(RecordingFile&& other) noexcept;
    RecordingFile& operator=(RecordingFile&&) = delete;
    ~RecordingFile();

    // Makes the file with its head if it is not made yet; false when that fails.
    bool Make();
    // Makes the file if need be, then appends. False once a write has failed; nothing more is
    // written then.
    bool Write(std::string_view text);
    // The first failure ("cannot write the recording to NAME: reason"), or empty.
    const std::string& Error() const { return error_; }

  private:
    RecordingFile(std::string path, std::string name, std::string head)
        : path_(std::move(path)), name_(std::move(name)), head_(std::move(head)) {}
    bool Append(std::string_view text);

    std::string path_;
    std::string name_;
    std::string head_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace runner
