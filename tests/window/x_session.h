// A private X server (Xvfb on a display it picks itself) and the X tools a test drives a
// window with: xdotool for the mouse and keyboard, xwd for what the window shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/gdi/surface.h"

namespace quorvel_test {

// A child process with its output in files; killed when dropped while still running.
class ChildProcess {
  public:
    ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;
    // The exit code, or nullopt when it has not ended within the time (or died of a signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Whether it has ended (without waiting), and how, in words.
    bool Ended(std::string* how = nullptr);

  private:
    pid_t pid_;
    bool ended_ = false;
    int status_ = 0;
};

// Starts `argv` in `folder` with `environment` added to this process's, its standard output
// and error going to the files given; null when it cannot be started.
std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment,
                                    const std::filesystem::path& folder,
                                    const std::filesystem::path& out,
                                    const std::filesystem::path& err);

class XSession {
  public:
    // Null, with the reason in *why, when no X server can be started (or a tool is missing).
    // The screen is `width` x `height`, all of it usable: there is no window manager. The
    // server's own messages go to `log` when one is given.
    static std::unique_ptr<XSession> Start(std::string* why, int width = 1024, int height = 1200,
                                           const std::filesystem::path& log = "/dev/null");
    ~XSession();

    const std::string& Display() const { return display_; }  // ":N"
    // What a failed test should know of the server: whether it still runs, whether a client
    // reaches it, and its messages.
    std::string Report() const;
    // Runs a shell command on this display; its standard output.
    std::string Run(const std::string& command, int* exitCode = nullptr) const;

    // The first window whose title matches the regular expression, within the time.
    std::optional<std::string> WaitForWindow(const std::string& titlePattern,
                                             std::chrono::milliseconds timeout) const;
    std::string Title(const std::string& window) const;
    // The window's pixels as the X server has them.
    std::optional<sim::Surface> Capture(const std::string& window) const;

    void Click(const std::string& window, int x, int y) const;
    void MouseDown(const std::string& window, int x, int y) const;
    void MouseUp() const;
    void Keys(const std::string& keys) const;  // xdotool key names, space-separated

  private:
    XSession() = default;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    std::filesystem::path log_;
};

}  // namespace quorvel_test
