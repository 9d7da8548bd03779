/*
 * Runs one test of this same executable once per fault, each in a child process, with at most
 * `jobs` children at a time. A child gets its fault and the path for its record through
 * environment variables, and its output goes to a file beside the record. The parent fills the
 * free slots, waits for whichever child ends first, and turns its record or its failure into a
 * result. Results stand in the order of the faults, whatever order the children end in.
 */
#include "sweep/child_runs.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace sweep {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last lines of a child's output, for the report of a run that wrote no record.
std::string Tail(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    // The newline that ends the text takes one step, hence lines + 1 steps: for 2 lines of
    // "a\nb\nc\n" the search stops at 5, 3 and 1 and leaves "b\nc\n". A text with fewer lines is
    // returned whole.
    for (std::size_t n = 0; n <= lines && at > 0; ++n) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at + 1);
}

// The cores this process may use, in order.
std::vector<int> AllowedCores() {
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    // On failure the list is empty: AvailableProcessors then answers 1, and no child is given a
    // core.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    }
    return cores;
}

// As the process started: the booted device pins the threads that run it, the test's own
// among them, to its one core.
const std::vector<int> kCoresAtStart = AllowedCores();

// A child starts on its parent's core, and its device keeps the core it boots on: children
// started together would all share one. Each is started on a core of its own instead (the
// spawning thread's mask is what it inherits).
class CoreForChild {
  public:
    explicit CoreForChild(int core) {
        // A core of -1 asks for no pinning. The mask is also left alone when the old one cannot be
        // read, since it could not be put back.
        if (core < 0 || pthread_getaffinity_np(pthread_self(), sizeof(saved_), &saved_) != 0) {
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pinned_ = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
    }
    ~CoreForChild() {
        if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof(saved_), &saved_);
    }
    CoreForChild(const CoreForChild&) = delete;
    CoreForChild& operator=(const CoreForChild&) = delete;

  private:
    cpu_set_t saved_{};
    bool pinned_ = false;
};

// Returns the child's process id, or -1 when it could not be started.
pid_t Spawn(const std::string& executable, const std::string& test, const SweepFault& fault,
            const std::filesystem::path& record, const std::filesystem::path& output, int core) {
    // Lives until the function returns, so the mask is in force during posix_spawn and the
    // thread's own is back afterwards.
    CoreForChild pin(core);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // Variables with this 14-character prefix are not passed on, so a setting this process was
        // itself given does not reach the child.
        if (std::strncmp(*variable, "QUORVEL_SWEEP_", 14) != 0) variables.emplace_back(*variable);
    }
    variables.push_back(std::string(kFaultVariable) + "=" + FaultText(fault));
    variables.push_back(std::string(kRecordVariable) + "=" + record.string());
    std::vector<char*> environment;
    // The pointers go into the strings, so `variables` must be complete by now: another push_back
    // could move them.
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    std::string filter = "--gtest_filter=" + test;
    std::string self = executable;
    char* arguments[] = {self.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so that both streams share one file; the other way round, stderr would
    // go to the parent's stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    // posix_spawn returns an error number and may leave `child` unspecified on failure, so it is
    // set back to -1.
    if (posix_spawn(&child, executable.c_str(), &actions, nullptr, arguments, environment.data()) !=
        0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::string EndText(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

int AvailableProcessors() {
    return std::max(1, static_cast<int>(kCoresAtStart.size()));
}

std::vector<ChildResult> RunChildren(const std::string& test, const std::vector<SweepFault>& faults,
                                     int jobs, const std::filesystem::path& scratch) {
    // The link names the running program's file, so the children run the same binary however this
    // one was started.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<ChildResult> results(faults.size());
    // Each running child: its run and its slot, a core when there are as many.
    struct Running {
        std::size_t run;
        int slot;
    };
    std::map<pid_t, Running> running;
    const std::vector<int>& cores = kCoresAtStart;
    // `jobs` must be at least 1, as the loop below starts children only while fewer than `jobs`
    // run.
    std::vector<bool> slotBusy(static_cast<std::size_t>(jobs), false);
    const auto recordOf = [&](std::size_t i) { return scratch / ("run-" + std::to_string(i)); };
    const auto outputOf = [&](std::size_t i) {
        return scratch / ("run-" + std::to_string(i) + ".out");
    };
    std::size_t next = 0;
    while (next < faults.size() || !running.empty()) {
        while (next < faults.size() && static_cast<int>(running.size()) < jobs) {
            // A free slot exists here: each running child holds one, and fewer than `jobs` are
            // running.
            const int slot = static_cast<int>(std::find(slotBusy.begin(), slotBusy.end(), false) -
                                              slotBusy.begin());
            // With 4 cores and 4 jobs, slot 2 gets cores[2]. With 5 jobs on 4 cores no child is
            // pinned, as two would have to share a core while others might be idle.
            const int core = static_cast<std::size_t>(jobs) <= cores.size()
                                 ? cores[static_cast<std::size_t>(slot)]
                                 : -1;
            const pid_t child =
                Spawn(executable, test, faults[next], recordOf(next), outputOf(next), core);
            // A failed start takes no slot; its result is final and the next fault is tried.
            if (child < 0) {
                results[next].trouble = "could not start a child";
            } else {
                running[child] = Running{next, slot};
                slotBusy[static_cast<std::size_t>(slot)] = true;
            }
            ++next;
        }
        // When no start succeeded there is no child to wait for.
        if (running.empty()) continue;
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) break;
        auto it = running.find(ended);
        // Waiting for -1 takes whichever child of this process ends, so one not started here is
        // passed over.
        if (it == running.end()) continue;
        const std::size_t i = it->second.run;
        slotBusy[static_cast<std::size_t>(it->second.slot)] = false;
        running.erase(it);
        if (std::filesystem::exists(recordOf(i))) {
            results[i].record = ParseRecord(ReadAll(recordOf(i)));
        }
        // A record counts only if it parses and the child exited with 0. One written before a
        // crash or a failed test is dropped, and the end status with the last output lines is
        // reported instead.
        if (!results[i].record || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            results[i].record.reset();
            results[i].trouble =
                "the run ended with " + EndText(status) + ":\n" + Tail(ReadAll(outputOf(i)), 12);
        }
        // Deleted only now, because the report above reads the output file. A record that was
        // never written is no error here.
        std::filesystem::remove(recordOf(i));
        std::filesystem::remove(outputOf(i));
    }
    return results;
}

}  // namespace sweep
