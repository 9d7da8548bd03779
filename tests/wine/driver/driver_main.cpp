// The scenario driver on Wine: runs one run's keypad script against the Windows build of the
// program, as quorvel-sim runs it on the device, and leaves in the run's folder what the check
// reads: the transcript (every process's events merged by time), the screenshots (BMP) and the
// phone's registry values afterwards.
//   scenario-driver --reset
//   scenario-driver --picture ID BMP   (the program's picture ID as Wine decodes it)
//   scenario-driver --run SCRIPT --out FOLDER [--profile qvga|176x220|240x240|320x240]
//                   [--timeout SECONDS]
// Exit codes as quorvel-sim's: 2 for a script or step that cannot run, 3 when not idle in time.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "event_log.h"
#include "sim/text/event_names.h"
#include "tools/quorvel_sim/script.h"
#include "wine/driver/event_files.h"
#include "wine/driver/idle_wait.h"
#include "wine/driver/phone_registry.h"
#include "wine/driver/process_watch.h"
#include "wine/driver/screen_shot.h"
#include "wine/driver/shell_tasks.h"
#include "wine/driver/whole_file.h"
#include "wine/driver/wine_banner.h"

namespace {

using desktop::EventLine;

constexpr wchar_t kProgram[] = L"C:\\Program Files\\Quorvel\\quorvel.exe";
constexpr char kProgramImage[] = "\\Program Files\\Quorvel\\quorvel.exe";
constexpr int kBadUsage = 2;
constexpr int kNotIdle = 3;
constexpr UINT kReloadSettings = 242;

struct Failure {
    std::string message;
    int code = 0;
};

std::wstring Wide(const std::string& utf8) {
    return winharness::WideFromUtf8(utf8);
}

// Wine keeps a work area set with SPI_SETWORKAREA in the process that set it; the desktop
// layer (and the browser) take the phone's from the environment the copies started from then
// on inherit.
void SetWorkArea(int left, int top, int right, int bottom) {
    const std::wstring area = std::to_wstring(left) + L" " + std::to_wstring(top) + L" " +
                              std::to_wstring(right) + L" " + std::to_wstring(bottom);
    SetEnvironmentVariableW(L"QUORVEL_WORK_AREA", area.c_str());
}

// The work area of a freshly booted phone of the profile, as the device's profiles give it:
// under a status bar and above a soft-key bar of 20 pixels on the 176 x 220 phone, 27 on the
// others.
void SetPhoneWorkArea(const std::wstring& profile) {
    if (profile == L"176x220") {
        SetWorkArea(0, 20, 176, 200);
    } else if (profile == L"240x240") {
        SetWorkArea(0, 27, 240, 213);
    } else if (profile == L"320x240") {
        SetWorkArea(0, 27, 320, 213);
    } else {
        SetWorkArea(0, 27, 240, 293);
    }
}

class Run {
  public:
    Run(std::wstring out, DWORD timeoutMs)
        : out_(std::move(out)),
          events_(out_ + L"\\events"),
          timeoutMs_(timeoutMs),
          watch_(events_) {}

    const std::wstring& events() const { return events_; }

    // A copy of the program, its start written before it can write anything itself.
    std::optional<Failure> StartCopy() {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        std::wstring command = L"\"" + std::wstring(kProgram) + L"\"";
        if (!CreateProcessW(kProgram, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                            nullptr, L"C:\\Program Files\\Quorvel", &startup, &info)) {
            return Failure{
                "start: cannot start the program (" + std::to_string(GetLastError()) + ")",
                kBadUsage};
        }
        EventLine(sim::events::kProcessStart)
            .Number("pid", info.dwProcessId)
            .Text("image", kProgramImage)
            .Write();
        watch_.Adopt(info.dwProcessId, info.hProcess);
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        return std::nullopt;
    }

    std::optional<Failure> Step(const runner::ScriptStep& step) {
        using runner::StepKind;
        std::string error;
        switch (step.kind) {
            case StepKind::Press:
                Key(step.vk, false);
                return std::nullopt;
            case StepKind::Release:
                Key(step.vk, true);
                return std::nullopt;
            case StepKind::Tap:
                Key(step.vk, false);
                Key(step.vk, true);
                return std::nullopt;
            case StepKind::Wait:
                Sleep(step.milliseconds);  // the script asks for the time itself
                return std::nullopt;
            case StepKind::Idle:
                return Idle();
            case StepKind::Start:
                return StartCopy();
            case StepKind::Shot:
                if (!winharness::SaveScreenBmp(out_ + L"\\" + Wide(step.path) + L".bmp", &error)) {
                    return Failure{error, kBadUsage};
                }
                EventLine(sim::events::kShot).Text("file", step.path.c_str()).Write();
                return std::nullopt;
            case StepKind::Popup:
                if (winharness::WaitPopup(events_, timeoutMs_)) return std::nullopt;
                return Failure{"no popup came on screen in time", kNotIdle};
            case StepKind::Reg:
            case StepKind::RegDelete:
                if (winharness::ApplyRegistryStep(step, &error)) return std::nullopt;
                return Failure{error, kBadUsage};
            case StepKind::Notify: {
                DWORD_PTR result = 0;
                SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, kReloadSettings, 0,
                                    SMTO_ABORTIFHUNG, timeoutMs_, &result);
                return std::nullopt;
            }
            case StepKind::WorkArea:
                SetWorkArea(step.area[0], step.area[1], step.area[2], step.area[3]);
                return std::nullopt;
            case StepKind::Post: {
                HWND window = FindWindowW(Wide(step.post.windowClass).c_str(), nullptr);
                if (window != nullptr &&
                    PostMessageW(window, step.post.message, static_cast<WPARAM>(step.post.wParam),
                                 static_cast<LPARAM>(step.post.lParam))) {
                    return std::nullopt;
                }
                return Failure{"post: no top-level window of class " + step.post.windowClass,
                               kBadUsage};
            }
            case StepKind::Close:
                winharness::CloseApplication(watch_, Wide(step.windowClass));
                return std::nullopt;
            case StepKind::LowMemory:
                winharness::RelieveLowMemory(watch_);
                return std::nullopt;
            case StepKind::Storage:
                // Wine's files and resources come at the host's speed: the step is taken and
                // changes nothing (see docs/wine.md).
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<Failure> Idle() {
        if (winharness::WaitIdle(watch_, events_, timeoutMs_)) return std::nullopt;
        return Failure{"not idle within " + std::to_string(timeoutMs_ / 1000) + " s", kNotIdle};
    }

    // As the device's shutdown: what still runs is ended; then what the check reads.
    bool Finish(std::string* error) {
        watch_.EndAll();
        return winharness::WriteTranscript(events_, out_ + L"\\transcript.jsonl", error) &&
               winharness::DumpPhoneRegistry(out_ + L"\\registry.txt", error);
    }

  private:
    static void Key(std::uint8_t vk, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &input, sizeof input);
    }

    std::wstring out_;
    std::wstring events_;
    DWORD timeoutMs_;
    winharness::ProcessWatch watch_;
};

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "scenario-driver: %s\n", message.c_str());
    return code;
}

int RunScript(const std::wstring& scriptPath, const std::wstring& out, const std::wstring& profile,
              DWORD timeoutMs) {
    std::ifstream input(scriptPath.c_str(), std::ios::binary);
    if (!input) return Fail("cannot read the script", kBadUsage);
    runner::ScriptError parseError;
    std::optional<std::vector<runner::ScriptStep>> steps = runner::ParseScript(input, &parseError);
    if (!steps) {
        return Fail("line " + std::to_string(parseError.line) + ": " + parseError.message,
                    kBadUsage);
    }
    const std::wstring events = out + L"\\events";
    CreateDirectoryW(out.c_str(), nullptr);
    CreateDirectoryW(events.c_str(), nullptr);
    SetEnvironmentVariableW(L"QUORVEL_EVENT_LOG", events.c_str());
    // Each run is a freshly booted phone: its work area the profile's.
    SetPhoneWorkArea(profile);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder.resize(folder.find_last_of(L'\\'));
    if (!winharness::InstallMarkerHook(folder)) {
        return Fail("cannot put in the marker hook (marker-hook.dll beside the driver)", kBadUsage);
    }
    Run run(out, timeoutMs);
    std::optional<Failure> failed;
    std::size_t next = 0;
    // Steps that prepare the phone, at the top of the script, come before the program.
    for (; next < steps->size() && runner::IsSetupStep((*steps)[next]) && !failed; ++next) {
        failed = run.Step((*steps)[next]);
    }
    if (!failed) failed = run.StartCopy();
    for (; next < steps->size() && !failed; ++next) {
        failed = run.Step((*steps)[next]);
        if (failed)
            failed->message =
                "line " + std::to_string((*steps)[next].line) + ": " + failed->message;
    }
    if (!failed) failed = run.Idle();
    std::string error;
    if (!run.Finish(&error) && !failed) failed = Failure{error, kBadUsage};
    // Also in a file: started on a desktop of its own through explorer, the driver's exit code
    // and messages do not come back.
    std::ofstream result((out + L"\\driver-exit.txt").c_str());
    result << (failed ? failed->code : 0) << "\n" << (failed ? failed->message : "") << "\n";
    return failed ? Fail(failed->message, failed->code) : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring script;
    std::wstring out;
    std::wstring profile = L"qvga";
    DWORD timeoutMs = 20000;
    bool reset = false;
    unsigned picture = 0;
    std::wstring pictureFile;
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--reset") {
            reset = true;
        } else if (option == L"--picture" && i + 2 < argc) {
            picture = static_cast<unsigned>(_wtoi(argv[++i]));
            pictureFile = argv[++i];
        } else if (option == L"--run" && hasValue) {
            script = argv[++i];
        } else if (option == L"--out" && hasValue) {
            out = argv[++i];
        } else if (option == L"--profile" && hasValue) {
            profile = argv[++i];
        } else if (option == L"--timeout" && hasValue) {
            timeoutMs = static_cast<DWORD>(_wtoi(argv[++i])) * 1000;
        } else {
            return Fail(
                "usage: scenario-driver --reset | --run SCRIPT --out FOLDER "
                "[--profile qvga|176x220|240x240|320x240] [--timeout SECONDS]",
                kBadUsage);
        }
    }
    if (reset) {
        winharness::ResetPhoneRegistry();
        return 0;
    }
    if (!pictureFile.empty()) {
        std::string error;
        if (winharness::SaveDecodedPicture(kProgram, picture, pictureFile, &error)) return 0;
        return Fail(error, kBadUsage);
    }
    if (script.empty() || out.empty()) return Fail("--run and --out go together", kBadUsage);
    return RunScript(script, out, profile, timeoutMs);
}
