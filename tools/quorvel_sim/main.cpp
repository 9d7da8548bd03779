// quorvel-sim: runs Quorvel on a simulated Smartphone, drives it with a keypad script and
// writes a transcript of what happened, one JSON object a line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "tools/quorvel_sim/options.h"
#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/window/device_window.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kNotIdle = 3;

std::optional<std::vector<runner::ScriptStep>> LoadScript(const std::string& path) {
    if (path.empty()) return runner::BuiltInSession();
    runner::ScriptError error;
    std::optional<std::vector<runner::ScriptStep>> steps;
    std::string name = path == "-" ? "<stdin>" : path;
    if (path == "-") {
        steps = runner::ParseScript(std::cin, &error);
    } else {
        std::ifstream file(path);
        if (!file) {
            std::cerr << "quorvel-sim: cannot read script " << path << "\n";
            return std::nullopt;
        }
        steps = runner::ParseScript(file, &error);
    }
    if (!steps) std::cerr << name << ":" << error.line << ": " << error.message << "\n";
    return steps;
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
    // In a window the person drives the phone: no built-in session before it.
    std::optional<std::vector<runner::ScriptStep>> steps =
        options->window && options->script.empty() ? std::vector<runner::ScriptStep>()
                                                   : LoadScript(options->script);
    if (!steps) return kBadUsage;
    runner::window::DeviceWindow window;
    if (options->window && !window.Connect(&error)) {
        std::cerr << "quorvel-sim: " << error << "\n";
        return kBadUsage;
    }

    std::ofstream transcriptFile;
    std::ostream* transcript = &std::cout;
    if (!options->transcript.empty()) {
        transcriptFile.open(options->transcript, std::ios::trunc);
        if (!transcriptFile) {
            std::cerr << "quorvel-sim: cannot write transcript " << options->transcript << "\n";
            return kBadUsage;
        }
        transcript = &transcriptFile;
    }

    sim::Driver device(
        sim::DriverOptions{options->device, options->stateDir, sim::QuorvelProgram()});
    device.OnEvent([transcript](const sim::DeviceEvent& event) {
        *transcript << event.ToJsonLine() << "\n";
        transcript->flush();
    });
    const sim::Milliseconds timeout(options->timeoutSeconds * 1000);
    auto notIdle = [&](int line) {
        if (line > 0) {
            std::cerr << "quorvel-sim: line " << line << ": ";
        } else {
            std::cerr << "quorvel-sim: ";
        }
        std::cerr << "the device was not idle within " << options->timeoutSeconds << " s\n";
        device.Shutdown();
        return kNotIdle;
    };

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
            case runner::StepKind::Wait:
                std::this_thread::sleep_for(sim::Milliseconds(step.milliseconds));
                break;
            case runner::StepKind::Idle:
                if (!device.WaitIdle(timeout)) return notIdle(step.line);
                break;
            case runner::StepKind::Start: {
                std::string why;
                if (device.StartProgram(&why) == 0) {
                    std::cerr << "quorvel-sim: line " << step.line << ": start: " << why << "\n";
                    device.Shutdown();
                    return kBadUsage;
                }
                break;
            }
            case runner::StepKind::Shot: {
                std::string why;
                if (!device.SaveScreenshot(step.path, &why)) {
                    if (why.empty()) why = "cannot write " + step.path;
                    std::cerr << "quorvel-sim: line " << step.line << ": " << why << "\n";
                    device.Shutdown();
                    return kBadUsage;
                }
                break;
            }
        }
    }
    if (options->window) {
        if (!window.Run(device, program, &error)) {
            std::cerr << "quorvel-sim: " << error << "\n";
            device.Shutdown();
            return kBadUsage;
        }
    } else if (!device.WaitIdle(timeout)) {
        return notIdle(0);
    }
    std::optional<int> exitCode = device.ExitCode(program);
    device.Shutdown();
    return exitCode.value_or(0);
}
