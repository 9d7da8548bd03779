// What one run of a scenario showed, in the terms its expectations use, read from the run's
// transcript. Another platform that writes the same events can be checked the same way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel_test {

struct ScenarioObserved {
    // The first copy of the program: its exit code when it ended by itself; nullopt while it
    // still ran when the run ended.
    std::optional<std::int64_t> programExit;
    // One for each later copy, in start order: "brought-forward" (it made no window, another
    // copy's main window came to the front, and it ended by itself with 0), "runs" (it made
    // its main window and still ran at the end), or "exit N".
    std::vector<std::string> starts;
    std::vector<std::string> popups;  // their texts, in the order they showed
    // The key messages of each window class, as "down 8" or "up 0x22": the keypad's name of
    // the key, else its number.
    std::map<std::string, std::vector<std::string>> keys;
    int hooksInstalled = 0;
    int hooksRemoved = 0;
    // What happened, in order, in the words of the expectations' `order` lines: "popup TEXT",
    // "popup-closed TEXT", "shown CLASS", "hidden CLASS", "destroyed CLASS", "hook-installed",
    // "hook-removed", "started IMAGE", "ended IMAGE" (the file name), "front CLASS"; of the
    // shell's tasks "close CLASS" (WM_CLOSE sent), "close-outcome CLASS OUTCOME" (closed,
    // ended, no-window), "hibernate CLASS" and "low-memory".
    std::vector<std::string> happenings;
    // Where the main window's client area begins on the screen (its first creation), and its
    // size (the latest place of that window).
    int mainLeft = 0;
    int mainTop = 0;
    int mainWidth = 0;
    int mainHeight = 0;
};

// Nullopt with *error when a line of the transcript is not one of its events.
std::optional<ScenarioObserved> ObserveTranscript(const std::string& transcript,
                                                  std::string* error);

// A key as scenarios name it: the keypad's name, else "0x" and two hex digits.
std::string ScenarioKeyName(std::int64_t vk);

}  // namespace quorvel_test
