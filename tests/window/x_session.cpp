#include "window/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quorvel_test {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> ArgvOf(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment with `extra` ("NAME=value") put in, replacing the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

bool HasTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::uint32_t BigEndianWord(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

int ShiftOf(std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) mask >>= 1, ++shift;
    return shift;
}

// An xwd dump of a 32-bit TrueColor window: the header's words are big-endian, the pixels in
// the server's byte order.
std::optional<sim::Surface> ParseXwd(const std::string& bytes) {
    if (bytes.size() < 100) return std::nullopt;
    auto word = [&](int index) {
        return BigEndianWord(bytes, static_cast<std::size_t>(index) * 4);
    };
    const std::uint32_t headerSize = word(0);
    const int width = static_cast<int>(word(4));
    const int height = static_cast<int>(word(5));
    const std::uint32_t byteOrder = word(7);
    const std::uint32_t bitsPerPixel = word(11);
    const std::uint32_t bytesPerLine = word(12);
    const std::uint32_t masks[3] = {word(14), word(15), word(16)};
    const std::uint32_t colours = word(19);
    const std::size_t start = headerSize + colours * 12;
    if (bitsPerPixel != 32 || start + std::size_t{bytesPerLine} * height > bytes.size()) {
        return std::nullopt;
    }
    sim::Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t{bytesPerLine} * y + std::size_t{4} * x;
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
                value |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));
            }
            std::uint8_t channel[3];
            for (int c = 0; c < 3; ++c) {
                channel[c] = static_cast<std::uint8_t>((value & masks[c]) >> ShiftOf(masks[c]));
            }
            surface.SetPixel(x, y, sim::MakeRgb(channel[0], channel[1], channel[2]));
        }
    }
    return surface;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void ChildProcess::Signal(int signal) const {
    if (!ended_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (Ended()) {
            if (WIFEXITED(status_)) return WEXITSTATUS(status_);
            return std::nullopt;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::Ended(std::string* how) {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    if (how != nullptr) {
        if (!ended_) {
            *how = "still running";
        } else if (WIFEXITED(status_)) {
            *how = "ended with exit code " + std::to_string(WEXITSTATUS(status_));
        } else {
            *how = "killed by signal " + std::to_string(WTERMSIG(status_));
        }
    }
    return ended_;
}

std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment,
                                    const std::filesystem::path& folder,
                                    const std::filesystem::path& out,
                                    const std::filesystem::path& err) {
    std::vector<std::string> args = argv;
    std::vector<std::string> env = EnvironmentWith(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, ArgvOf(args).data(),
                                    ArgvOf(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return nullptr;
    return std::make_unique<ChildProcess>(pid);
}

std::unique_ptr<XSession> XSession::Start(std::string* why, int width, int height,
                                          const std::filesystem::path& log) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
        if (!HasTool(tool)) {
            *why = std::string(tool) + " not found (scripts/install-deps installs it)";
            return nullptr;
        }
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = "no pipe for Xvfb";
        return nullptr;
    }
    // Xvfb picks a free display and writes its number to the pipe once it is ready.
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-audit",
        "4"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, ArgvOf(args).data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::unique_ptr<XSession> session(new XSession());
    session->log_ = log;
    if (failed != 0) {
        ::close(fds[0]);
        *why = std::string("cannot start Xvfb: ") + std::strerror(failed);
        return nullptr;
    }
    session->server_ = std::make_unique<ChildProcess>(pid);
    std::string number;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
            ::read(fds[0], &c, 1) != 1) {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (number.size() < 2 || number.back() != '\n') {
        std::ifstream messages(log);
        std::stringstream text;
        text << messages.rdbuf();
        *why = "Xvfb did not start a display: " + text.str();
        return nullptr;
    }
    number.pop_back();
    session->display_ = ":" + number;
    return session;
}

std::string XSession::Report() const {
    std::string how;
    server_->Ended(&how);
    int code = 0;
    const std::string info = Run("xdotool getdisplaygeometry 2>&1", &code);
    std::string report = "Xvfb on " + display_ + " (pid " + std::to_string(server_->Pid()) +
                         "): " + how + "; xdotool there: " + info;
    std::ifstream messages(log_);
    std::stringstream text;
    text << messages.rdbuf();
    if (log_ != "/dev/null") report += "Xvfb's messages:\n" + text.str();
    return report;
}

XSession::~XSession() {
    if (server_) server_->Signal(SIGTERM);
    if (server_) server_->Wait(std::chrono::seconds(5));
}

std::string XSession::Run(const std::string& command, int* exitCode) const {
    const std::string line = "DISPLAY=" + display_ + " " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        if (exitCode) *exitCode = -1;
        return out;
    }
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::optional<std::string> XSession::WaitForWindow(const std::string& titlePattern,
                                                   std::chrono::milliseconds timeout) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    do {
        std::string found = Run("xdotool search --name '" + titlePattern + "' 2>/dev/null");
        if (!found.empty()) return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return std::nullopt;
}

std::string XSession::Title(const std::string& window) const {
    std::string title = Run("xdotool getwindowname " + window);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

std::optional<sim::Surface> XSession::Capture(const std::string& window) const {
    return ParseXwd(Run("xwd -silent -id " + window));
}

void XSession::Click(const std::string& window, int x, int y) const {
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
}

void XSession::MouseDown(const std::string& window, int x, int y) const {
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " mousedown 1");
}

void XSession::MouseUp() const {
    Run("xdotool mouseup 1");
}

void XSession::Keys(const std::string& keys) const {
    Run("xdotool key --delay 10 " + keys);
}

}  // namespace quorvel_test
