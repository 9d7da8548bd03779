// File names for the screenshots the person asks for (F12).
#pragma once

#include <filesystem>

namespace runner::window {

// folder/quorvel-screen-N.png with the smallest N from 1 that names no file yet.
std::filesystem::path NextShotPath(const std::filesystem::path& folder);

}  // namespace runner::window
