// quorvel-sim run through a shell in a folder of the test's: its exit code and what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/text_files.h"

namespace quorvel_test {

struct SimRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs quorvel-sim with `args` in `dir`, with a state folder of its own there, no input, and
// its output and errors in out.txt and err.txt.
inline SimRun RunSimIn(const std::filesystem::path& dir, const std::string& args) {
    const std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(QUORVEL_SIM_PATH) +
                                " --timeout 20 --state state " + args +
                                " < /dev/null > out.txt 2> err.txt";
    SimRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadAll(dir / "out.txt");
    run.err = ReadAll(dir / "err.txt");
    return run;
}

}  // namespace quorvel_test
