#include "sweep/sweep_session.h"

#include <functional>
#include <sstream>

#include "platform.h"
#include "sim/text/event_names.h"
#include "sweep/platform_failures.h"

namespace sweep {

namespace {

// Long enough for anything the device does, in device time; a hang costs little wall time.
constexpr sim::Milliseconds kPatience{10000};

const std::u16string kKeypress = u"ControlPanel\\Sounds\\Keypress";

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) text += separator;
        text += parts[i];
    }
    return text;
}

std::string ClickSetting(const sim::Driver& device) {
    std::optional<sim::RegistryValue> value =
        device.GetRegistryValue(sim::kRootCurrentUser, kKeypress, u"Script");
    if (!value) return "(none)";
    if (value->type != REG_SZ) return "(not a text)";
    std::string text;
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        if (value->data[i] == 0 && value->data[i + 1] == 0) break;
        text += static_cast<char>(value->data[i]);
    }
    return text;
}

class Session {
  public:
    Session(sim::Driver& device, const std::optional<SweepFault>& fault)
        : device_(device), fault_(fault) {}

    SessionRecord Run() {
        const std::string sound = kUserClickSound;
        device_.SetRegistryString(sim::kRootCurrentUser, kKeypress, u"Script",
                                  std::u16string(sound.begin(), sound.end()));
        if (fault_) {
            const PlatformFailure* failure = FailureOf(fault_->function);
            device_.InjectFault(sim::FaultSpec{fault_->function, fault_->pid,
                                               static_cast<int>(fault_->nth), 1,
                                               failure != nullptr ? failure->lastError : 0});
        }
        if (Step("start", 0, [this] { BringForward(); }) &&
            Step("Enable", 0, [this] { device_.Tap(VK_TSOFT1); }) && Digits() && VolumeUps() &&
            Step("second start", 0, [this] { BringForward(); })) {
            Exit();
        }
        Finish();
        return record_;
    }

  private:
    // Runs one step and notes what it gave; false when the device did not come to rest.
    bool Step(std::string name, std::uint32_t key, const std::function<void()>& action) {
        StepRecord step;
        step.name = std::move(name);
        step.key = key;
        const std::size_t mark = device_.Events().size();
        action();
        step.rested = device_.WaitIdle(kPatience);
        std::vector<sim::DeviceEvent> events = device_.Events();
        for (std::size_t i = mark; i < events.size(); ++i) {
            const sim::DeviceEvent& event = events[i];
            if (event.event == sim::events::kKey && event.Text("class") == "IExplore") {
                step.browserKeys.push_back(event.Text("msg") + " " +
                                           std::to_string(event.Int("vk")));
            } else if (event.event == sim::events::kCommand) {
                step.commands.push_back(std::to_string(event.Int("id")));
            } else if (event.event == sim::events::kPopupShow) {
                ++step.popups;
            }
        }
        step.faultGiven = fault_ && device_.CallCount(fault_->pid, fault_->function) > fault_->nth;
        record_.steps.push_back(step);
        return step.rested;
    }

    bool Key(const std::string& name, std::uint8_t vk) {
        return Step("press " + name, vk, [&] { device_.Press(vk); }) &&
               Step("release " + name, vk, [&] { device_.Release(vk); });
    }

    bool Digits() {
        for (char digit = '1'; digit <= '9'; ++digit) {
            if (!Key(std::string(1, digit), static_cast<std::uint8_t>(digit))) return false;
        }
        return true;
    }

    bool VolumeUps() { return Key("volume-up", VK_TVOLUMEUP) && Key("volume-up", VK_TVOLUMEUP); }

    bool InFront() const {
        std::optional<sim::WindowInfo> front = device_.Foreground();
        return front && front->className == "HelloApp";
    }

    // A start, and one more when the window did not come to the front.
    void BringForward() {
        StartCopy();
        if (!device_.WaitIdle(kPatience) || InFront()) return;
        StartCopy();
    }

    void StartCopy() {
        const std::uint32_t pid = device_.StartProgram();
        if (pid != 0) record_.copies.push_back(CopyRecord{pid, std::nullopt, false, 0});
    }

    void Exit() {
        std::optional<sim::WindowInfo> window = device_.FindWindow("HelloApp");
        record_.program = window ? window->pid : record_.copies.front().pid;
        record_.handlesBeforeExit = device_.HandleCount(record_.program);
        Step("Exit", 0, [this] {
            device_.Tap(VK_TSOFT2);
            record_.exitEnded = device_.WaitForExit(record_.program, kPatience);
        });
    }

    void Finish() {
        const std::vector<sim::DeviceEvent> exits = device_.Events(sim::events::kProcessExit);
        const std::vector<sim::DeviceEvent> installs = device_.Events(sim::events::kHookInstall);
        const std::vector<sim::DeviceEvent> removes = device_.Events(sim::events::kHookRemove);
        const auto count = [](const std::vector<sim::DeviceEvent>& events, std::uint32_t pid) {
            std::size_t n = 0;
            for (const sim::DeviceEvent& event : events) n += event.Int("pid") == pid ? 1 : 0;
            return n;
        };
        for (CopyRecord& copy : record_.copies) {
            copy.exitCode = device_.ExitCode(copy.pid);
            for (const sim::DeviceEvent& exit : exits) {
                if (exit.Int("pid") == copy.pid)
                    copy.endedByItself = exit.Field("ended-by") == nullptr;
            }
            const std::size_t in = count(installs, copy.pid);
            const std::size_t out = count(removes, copy.pid);
            copy.hooksLeft = in > out ? in - out : 0;
        }
        for (const sim::WindowInfo& window : device_.Windows()) {
            for (const CopyRecord& copy : record_.copies) {
                if (window.pid == copy.pid) ++record_.windowsLeft;
            }
        }
        record_.clickSetting = ClickSetting(device_);
        if (fault_) {
            for (const sim::TraceEntry& entry : device_.Trace(fault_->pid, fault_->function)) {
                if (entry.nth == fault_->nth && entry.failed) record_.faultFailed = true;
            }
        }
    }

    sim::Driver& device_;
    std::optional<SweepFault> fault_;
    SessionRecord record_;
};

}  // namespace

std::string FaultText(const SweepFault& fault) {
    return std::to_string(fault.pid) + " " + fault.function + " " + std::to_string(fault.nth);
}

std::optional<SweepFault> ParseFault(const std::string& text) {
    std::istringstream in(text);
    SweepFault fault;
    if (!(in >> fault.pid >> fault.function >> fault.nth)) return std::nullopt;
    return fault;
}

std::string Serialize(const SessionRecord& record) {
    std::ostringstream out;
    for (const StepRecord& step : record.steps) {
        out << "step\t" << step.name << '\t' << step.key << '\t' << step.rested << '\t'
            << step.faultGiven << '\t' << Join(step.browserKeys, ',') << '\t'
            << Join(step.commands, ',') << '\t' << step.popups << '\n';
    }
    for (const CopyRecord& copy : record.copies) {
        out << "copy\t" << copy.pid << '\t'
            << (copy.exitCode ? std::to_string(*copy.exitCode) : std::string("-")) << '\t'
            << copy.endedByItself << '\t' << copy.hooksLeft << '\n';
    }
    out << "program\t" << record.program << '\t' << record.exitEnded << '\t'
        << record.handlesBeforeExit << '\t' << record.windowsLeft << '\t' << record.faultFailed
        << '\n';
    out << "click\t" << record.clickSetting << '\n';
    return out.str();
}

std::optional<SessionRecord> ParseRecord(const std::string& text) {
    SessionRecord record;
    bool program = false;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty()) continue;
        std::vector<std::string> f = Split(line, '\t');
        if (f[0] == "step" && f.size() == 8) {
            StepRecord step;
            step.name = f[1];
            step.key = static_cast<std::uint32_t>(std::stoul(f[2]));
            step.rested = f[3] == "1";
            step.faultGiven = f[4] == "1";
            if (!f[5].empty()) step.browserKeys = Split(f[5], ',');
            if (!f[6].empty()) step.commands = Split(f[6], ',');
            step.popups = std::stoul(f[7]);
            record.steps.push_back(step);
        } else if (f[0] == "copy" && f.size() == 5) {
            CopyRecord copy;
            copy.pid = static_cast<std::uint32_t>(std::stoul(f[1]));
            if (f[2] != "-") copy.exitCode = std::stoi(f[2]);
            copy.endedByItself = f[3] == "1";
            copy.hooksLeft = std::stoul(f[4]);
            record.copies.push_back(copy);
        } else if (f[0] == "program" && f.size() == 6) {
            record.program = static_cast<std::uint32_t>(std::stoul(f[1]));
            record.exitEnded = f[2] == "1";
            record.handlesBeforeExit = std::stoul(f[3]);
            record.windowsLeft = std::stoul(f[4]);
            record.faultFailed = f[5] == "1";
            program = true;
        } else if (f[0] == "click" && f.size() == 2) {
            record.clickSetting = f[1];
        } else {
            return std::nullopt;
        }
    }
    if (!program) return std::nullopt;
    return record;
}

SessionRecord RunSession(sim::Driver& device, const std::optional<SweepFault>& fault) {
    return Session(device, fault).Run();
}

}  // namespace sweep
