// quorvel-sim: runs Quorvel on a simulated Smartphone, drives it with a keypad script and
// writes a transcript of what happened, one JSON object a line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "tools/quorvel_sim/options.h"
#include "tools/quorvel_sim/run_state_dir.h"
#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/script_file.h"
#include "tools/quorvel_sim/transcript.h"
#include "tools/quorvel_sim/window/device_window.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kNotIdle = 3;
// The transcript takes the events as they come; the device need keep only a few for the
// listener that starts after it boots.
constexpr std::size_t kKeptEvents = 1000;

runner::Transcript* transcript = nullptr;

struct ClosedStreams {
    bool in = false, out = false;
};

// Which of standard input and output were closed when the run began. Each closed standard
// stream is opened on /dev/null, so that no file of the run gets its number and is written
// to as if it were the stream.
ClosedStreams GuardStandardStreams() {
    ClosedStreams closed;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        if (fd == 0) closed.in = true;
        if (fd == 1) closed.out = true;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return closed;
}

int Refuse(const std::string& message) {
    std::cerr << "quorvel-sim: " << message << "\n";
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<runner::Options> options =
        runner::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::cerr << "quorvel-sim: " << error << "\n" << runner::Usage();
        return kBadUsage;
    }
    if (options->help) {
        std::cout << runner::Usage();
        return 0;
    }
    const ClosedStreams closed = GuardStandardStreams();

    std::optional<std::vector<runner::ScriptStep>> steps;
    if (options->script.empty()) {
        // In a window the person drives the phone: no built-in session before it.
        steps = options->window ? std::vector<runner::ScriptStep>() : runner::BuiltInSession();
    } else if (options->script == "-" && closed.in) {
        return Refuse("standard input is closed: there is no script to read from it");
    } else {
        steps = runner::LoadScript(options->script, &error);
        if (!steps) return Refuse(error);
    }

    if (closed.out && options->transcript.empty()) {
        return Refuse(
            "standard output is closed: nowhere to write the transcript (give "
            "--transcript FILE)");
    }
    std::optional<runner::Transcript> opened =
        runner::Transcript::Open(options->transcript, &error);
    if (!opened) return Refuse(error);
    // Never destroyed: device threads may still report while the process exits.
    transcript = new runner::Transcript(std::move(*opened));

    // Before the window: its library may start threads, which must not take the run's signals.
    std::optional<std::filesystem::path> stateDir =
        runner::PrepareStateDir(options->stateDir, &error);
    if (!stateDir) return Refuse(error);
    runner::window::DeviceWindow window;
    if (options->window && !window.Connect(&error)) return Refuse(error);

    // The window looks back through every event for the program's window when it opens, after
    // the script; by hand, a run makes few events.
    sim::Driver device(sim::DriverOptions{options->device, *stateDir, sim::QuorvelProgram(),
                                          options->window ? SIZE_MAX : kKeptEvents});
    device.OnEvent(
        [](const sim::DeviceEvent& event) { transcript->WriteLine(event.ToJsonLine()); });
    const sim::Milliseconds timeout(options->timeoutSeconds * 1000);
    auto stop = [&](int line, const std::string& why, int code) {
        std::cerr << "quorvel-sim: ";
        if (line > 0) std::cerr << "line " << line << ": ";
        std::cerr << why << "\n";
        device.Shutdown();
        return code;
    };
    const std::string notIdle =
        "the device was not idle within " + std::to_string(options->timeoutSeconds) + " s";

    std::uint32_t program = device.StartProgram();
    for (const runner::ScriptStep& step : *steps) {
        switch (step.kind) {
            case runner::StepKind::Press:
                device.Press(step.vk);
                break;
            case runner::StepKind::Release:
                device.Release(step.vk);
                break;
            case runner::StepKind::Tap:
                device.Tap(step.vk);
                break;
            case runner::StepKind::Wait: {
                // In slices, so that a transcript lost meanwhile ends a long wait early.
                const auto end =
                    std::chrono::steady_clock::now() + sim::Milliseconds(step.milliseconds);
                while (transcript->Error().empty() && std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        end - std::chrono::steady_clock::now(), sim::Milliseconds(50)));
                }
                break;
            }
            case runner::StepKind::Idle:
                if (!device.WaitIdle(timeout)) return stop(step.line, notIdle, kNotIdle);
                break;
            case runner::StepKind::Start: {
                std::string why;
                if (device.StartProgram(&why) == 0) {
                    return stop(step.line, "start: " + why, kBadUsage);
                }
                break;
            }
            case runner::StepKind::Shot: {
                std::string why;
                if (!device.SaveScreenshot(step.path, &why)) {
                    return stop(step.line, why, kBadUsage);
                }
                break;
            }
        }
        // A transcript that lost events is no record of the run: stop at once.
        if (std::string lost = transcript->Error(); !lost.empty()) return stop(0, lost, kBadUsage);
    }
    if (options->window) {
        if (!window.Run(device, program, &error)) return stop(0, error, kBadUsage);
    } else if (!device.WaitIdle(timeout)) {
        return stop(0, notIdle, kNotIdle);
    }
    std::optional<int> exitCode = device.ExitCode(program);
    device.Shutdown();
    if (std::string lost = transcript->Error(); !lost.empty()) return Refuse(lost);
    return exitCode.value_or(0);
}
