// The runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner {

struct Options {
    std::string device = "qvga";
    std::string stateDir;    // empty: a fresh temporary directory
    std::string script;      // empty: the built-in session; "-": standard input
    std::string transcript;  // empty: standard output
    int timeoutSeconds = 30;
    bool window = false;    // --window: the device in a window, after the script
    int scale = 0;          // --scale N: window pixels to a device pixel; 0: the largest that fits
    std::string record;     // --record FILE: the window's session as a keypad script
    bool realTime = false;  // --real-time: device time never ahead of the wall clock
    // --schedule-seed N: each switch of the phone's processor chooses by N among the ready
    // threads of the highest priority.
    std::optional<std::uint64_t> scheduleSeed;
    // --storage-delay MS: each read of the program's resources and files takes MS of the
    // phone's time, as from a slow storage card.
    std::uint32_t storageDelayMs = 0;
    std::string demo;  // --demo DIR: where the story's pictures and transcript go
    // --tell: the script's run told in words, part by part, on standard output (the transcript
    // only with --transcript FILE).
    bool tell = false;
    bool help = false;

    // The story of the built-in session, told as it runs: with --demo, or when none of
    // --script, --transcript and --window asks for anything else.
    bool TellsStory() const {
        return !demo.empty() || (script.empty() && transcript.empty() && !window && !tell);
    }
    // The folder of the story's stage pictures, contact sheet and transcript.
    std::string DemoDir() const { return demo.empty() ? std::string(kDefaultDemoDir) : demo; }
    static constexpr const char* kDefaultDemoDir = "quorvel-demo";
};

inline constexpr std::uint32_t kLongestStorageDelayMs = 10 * 60 * 1000;

// Nullopt with `error` set when the arguments are not understood: one line, ending with the
// hint to --help.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

const char* Usage();

}  // namespace runner
