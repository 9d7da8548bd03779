// quorvel-sim: runs Quorvel on a simulated Smartphone, drives it with a keypad script and
// writes a transcript of what happened, one JSON object a line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "tools/quorvel_sim/options.h"
#include "tools/quorvel_sim/recording_file.h"
#include "tools/quorvel_sim/recording_head.h"
#include "tools/quorvel_sim/run_signals.h"
#include "tools/quorvel_sim/run_state_dir.h"
#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/script_file.h"
#include "tools/quorvel_sim/script_teller.h"
#include "tools/quorvel_sim/step_runner.h"
#include "tools/quorvel_sim/story.h"
#include "tools/quorvel_sim/story_teller.h"
#include "tools/quorvel_sim/transcript.h"
#include "tools/quorvel_sim/window/phone_window.h"
#include "tools/quorvel_sim/words_out.h"

namespace {

using runner::kBadUsage;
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

// The story's folder, made when missing, and where its transcript goes.
std::optional<std::string> PrepareDemoDir(const runner::Options& options, std::string* error) {
    const std::filesystem::path folder = options.DemoDir();
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed || !std::filesystem::is_directory(folder)) {
        *error = "cannot make the story's folder " + folder.string() +
                 (failed ? ": " + failed.message() : std::string());
        return std::nullopt;
    }
    return (folder / "transcript.jsonl").string();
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
        std::cerr << "quorvel-sim: " << error << "\n";
        return kBadUsage;
    }
    if (options->help) {
        std::cout << runner::Usage();
        return 0;
    }
    const ClosedStreams closed = GuardStandardStreams();
    const bool story = options->TellsStory();

    std::optional<std::vector<runner::ScriptStep>> steps;
    std::string scriptText;  // for the recording, which holds the script too
    if (options->script.empty()) {
        // In a window the person drives the phone: no built-in session before it.
        steps = options->window ? std::vector<runner::ScriptStep>() : runner::BuiltInSession();
    } else if (options->script == "-" && closed.in) {
        return Refuse("standard input is closed: there is no script to read from it");
    } else {
        // The recording holds the script, and the told run quotes its lines.
        steps =
            runner::LoadScript(options->script, &error,
                               options->record.empty() && !options->tell ? nullptr : &scriptText);
        if (!steps) return Refuse(error);
    }

    std::string transcriptPath = options->transcript;
    if (story) {
        std::optional<std::string> path = PrepareDemoDir(*options, &error);
        if (!path) return Refuse(error);
        transcriptPath = *path;
    } else if (closed.out && options->tell) {
        return Refuse("standard output is closed: nowhere to tell the run");
    } else if (closed.out && options->transcript.empty()) {
        return Refuse(
            "standard output is closed: nowhere to write the transcript (give "
            "--transcript FILE)");
    } else if (options->tell && options->transcript.empty()) {
        // Standard output has the words; the events are written nowhere.
        transcriptPath = "/dev/null";
    }
    // Checked now, made once the window is open: a run that never opens it leaves an earlier
    // recording as it was.
    std::optional<runner::RecordingFile> recording =
        options->record.empty()
            ? std::nullopt
            : runner::RecordingFile::Check(options->record,
                                           runner::RecordingHead(*options, scriptText), &error);
    if (!options->record.empty() && !recording) return Refuse(error);

    // Before the window: its library may start threads, which must not take the run's signals.
    std::optional<std::filesystem::path> stateDir =
        runner::PrepareStateDir(options->stateDir, &error);
    if (!stateDir) return Refuse(error);
    runner::window::PhoneWindow window;
    if (options->window && !window.Connect(&error)) return Refuse(error);
    // Once there is a display to run on, so that a run with none leaves the file as it was.
    std::optional<runner::Transcript> opened = runner::Transcript::Open(transcriptPath, &error);
    if (!opened) return Refuse(error);
    // Never destroyed: device threads may still report while the process exits.
    transcript = new runner::Transcript(std::move(*opened));

    // The window looks back through every event for the program's window when it opens, after
    // the script, and the story through those of each stage; by hand, or in a story, a run
    // makes few events.
    sim::Schedule schedule;
    if (options->realTime) schedule.pace = sim::Pace::RealTime;
    schedule.seed = options->scheduleSeed;
    sim::Driver device(
        sim::DriverOptions{options->device, *stateDir, sim::QuorvelProgram(),
                           options->window || story || options->tell ? SIZE_MAX : kKeptEvents,
                           "quorvel-sim"},
        schedule);
    device.OnEvent(
        [](const sim::DeviceEvent& event) { transcript->WriteLine(event.ToJsonLine()); });
    if (options->storageDelayMs != 0) device.SetStorageDelay(options->storageDelayMs);
    auto stop = [&](int line, const std::string& why, int code) {
        std::cerr << "quorvel-sim: ";
        // As a bad line is named when the script is read.
        if (line > 0) std::cerr << runner::ScriptName(options->script) << ":" << line << ": ";
        std::cerr << why << "\n";
        device.Shutdown();
        return code;
    };
    runner::StepRunner runner(device, options->timeoutSeconds, [] {
        return !transcript->Error().empty() || transcript->ReaderGone();
    });

    // Steps that prepare the device, at the top of the script, come before the program.
    std::size_t next = 0;
    for (; next < steps->size() && runner::IsSetupStep((*steps)[next]); ++next) {
        const runner::ScriptStep& step = (*steps)[next];
        if (std::optional<runner::StepFailure> failed = runner.Run(step)) {
            return stop(step.line, failed->message, failed->exitCode);
        }
    }
    std::uint32_t program = 0;
    if (std::optional<runner::StepFailure> failed = runner.StartProgram(&program)) {
        return stop(0, failed->message, failed->exitCode);
    }
    if (story) {
        const std::filesystem::path folder = options->DemoDir();
        std::cout << "Quorvel on the simulated " << options->device << " phone ("
                  << device.Profile().width << " x " << device.Profile().height
                  << "): the whole job, stage by stage.\nThe screenshots, the contact sheet and "
                  << "the transcript go into " << folder.string()
                  << (folder.string().ends_with('/') ? "" : "/") << ".\n";
        runner::StoryTeller teller(device, folder, std::cout);
        if (std::optional<runner::StepFailure> failed =
                teller.Tell(runner::BuiltInStory(), runner)) {
            return stop(0, failed->message, failed->exitCode);
        }
        if (!teller.WriteContactSheet(&error)) return stop(0, error, kBadUsage);
        std::cout << "\nContact sheet: "
                  << (folder / runner::StoryTeller::kContactSheetName).string()
                  << "\nTranscript: " << transcriptPath << "\n";
        if (std::string lost = runner::WordsLost(std::cout); !lost.empty()) {
            return stop(0, lost, kBadUsage);
        }
        next = steps->size();
    }
    std::optional<runner::ScriptTeller> told;
    if (options->tell) {
        told.emplace(device, std::cout, runner::ScriptName(options->script), scriptText);
        told->TellStart(std::vector<runner::ScriptStep>(steps->begin(), steps->begin() + next));
    }
    for (; next < steps->size(); ++next) {
        const runner::ScriptStep& step = (*steps)[next];
        if (std::optional<runner::StepFailure> failed = runner.Run(step)) {
            if (told) told->Failed(step);
            return stop(step.line, failed->message, failed->exitCode);
        }
        if (told) told->Ran(step);
        if (std::string lost = told ? runner::WordsLost(std::cout) : ""; !lost.empty()) {
            return stop(0, lost, kBadUsage);
        }
        // A transcript that lost events is no record of the run: stop at once.
        if (std::string lost = transcript->Error(); !lost.empty()) return stop(0, lost, kBadUsage);
        if (transcript->ReaderGone()) runner::EndAsReaderGone();
    }
    if (options->window) {
        // A person is watching: the window keeps the phone to the wall clock.
        std::optional<runner::window::SessionRecording> session;
        if (recording) {
            session.emplace([&](const std::string& line) { return recording->Write(line + "\n"); });
        }
        if (!window.Run(device, program, options->scale, session ? &*session : nullptr, &error)) {
            return stop(0, error, kBadUsage);
        }
        // The window was open: a session with no step of its own is a recording too.
        if (recording && !recording->Make()) return stop(0, recording->Error(), kBadUsage);
    }
    // The end of the script, or of the session in the window, which a run of its recording
    // ends with.
    if (!device.WaitIdle(sim::Milliseconds(options->timeoutSeconds * 1000))) {
        if (told) told->TellEnd("the phone was not idle in time");
        return stop(0, runner.NotIdle().message, runner::kNotIdle);
    }
    if (told) told->TellEnd();
    if (std::string lost = told ? runner::WordsLost(std::cout) : ""; !lost.empty()) {
        return stop(0, lost, kBadUsage);
    }
    std::optional<int> exitCode = device.ExitCode(program);
    device.Shutdown();
    if (std::string lost = transcript->Error(); !lost.empty()) return Refuse(lost);
    if (transcript->ReaderGone()) runner::EndAsReaderGone();
    return exitCode.value_or(0);
}
