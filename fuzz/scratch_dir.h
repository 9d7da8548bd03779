// A folder of the fuzzer's own for the files it makes, removed at exit. In memory where the
// host has /dev/shm: replacing a file thousands of times a second on a disk is slow.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.h"

inline const std::filesystem::path& FuzzScratchDir() {
    // Never destroyed, so that the exit handler still finds it.
    static const std::filesystem::path* dir = [] {
        std::filesystem::path base = "/dev/shm";
        if (access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "quorvel-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzScratchDir(), ignored);
        });
        return made;
    }();
    return *dir;
}
