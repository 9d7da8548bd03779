// Keypad scripts: one step a line, parsed whole before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

enum class StepKind {
    Press,
    Release,
    Tap,
    Wait,
    Idle,
    Start,
    Shot,
    Popup,      // wait until a popup is on screen
    Reg,        // write a registry value, as a settings program would
    RegDelete,  // delete a registry value, or a key with everything below it
    Notify,     // the settings-change notification to the desktop window
    WorkArea,   // the work area of windows created from then on
    Post,       // a message posted to the top-level window of a class
    Close,      // the task manager's End for the application window of a class
    LowMemory,  // what the shell does when memory runs low
    Storage,    // each read of the program's resources and files takes this long from then on
};

// Reg and RegDelete: where, and for Reg what.
struct RegistryStep {
    std::uint32_t root = 0;           // 0x80000001 for HKEY_CURRENT_USER
    std::string key;                  // below the root, UTF-8
    std::optional<std::string> name;  // RegDelete without a name deletes the key
    std::uint32_t type = 0;           // REG_SZ, REG_EXPAND_SZ or REG_DWORD
    std::vector<std::uint8_t> data;   // as the registry stores it
};

// Post: the message to a top-level window of `windowClass`.
struct PostStep {
    std::string windowClass;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

// The longest `wait` a step may ask for.
inline constexpr std::uint32_t kLongestWaitMs = 10 * 60 * 1000;

struct ScriptStep {
    StepKind kind = StepKind::Idle;
    std::uint8_t vk = 0;             // Press, Release, Tap
    std::uint32_t milliseconds = 0;  // Wait, Storage
    std::string path;                // Shot
    RegistryStep registry;           // Reg, RegDelete
    int area[4] = {0, 0, 0, 0};      // WorkArea: left, top, right, bottom
    PostStep post;                   // Post
    std::string windowClass;         // Close
    int line = 0;
};

// The word a script writes a step of this kind with ("press", "low-memory").
std::string_view VerbOf(StepKind kind);

// Steps that prepare the device rather than use it: at the top of a script they run before
// the program starts.
bool IsSetupStep(const ScriptStep& step);

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses the whole script; the first bad line is an error naming its line number.
std::optional<std::vector<ScriptStep>> ParseScript(std::istream& input, ScriptError* error);

// What runs when no script is given: the built-in story's steps, one stage after another.
std::vector<ScriptStep> BuiltInSession();

}  // namespace runner
