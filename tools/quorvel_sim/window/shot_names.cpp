#include "tools/quorvel_sim/window/shot_names.h"

#include <string>

namespace runner::window {

std::filesystem::path NextShotPath(const std::filesystem::path& folder) {
    for (int n = 1;; ++n) {
        std::filesystem::path path = folder / ("quorvel-screen-" + std::to_string(n) + ".png");
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return path;
        if (error) return path;  // nothing can be told; the write will say what is wrong
    }
}

}  // namespace runner::window
