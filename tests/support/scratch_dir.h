// A fresh directory for one test, removed with everything in it afterwards (kept, and named,
// when the test failed and asked for that).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvel_test {

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "quorvel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
        path_ = pattern;
    }
    ~ScratchDir() {
        if (keepIfFailed_ && ::testing::Test::HasFailure()) {
            std::fprintf(stderr, "the failed test's files are kept in %s\n", path_.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The test's logs are what tells a failure that happened only once.
    void KeepIfFailed() { keepIfFailed_ = true; }

  private:
    std::filesystem::path path_;
    bool keepIfFailed_ = false;
};

}  // namespace quorvel_test
