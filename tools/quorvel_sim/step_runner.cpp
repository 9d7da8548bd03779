#include "tools/quorvel_sim/step_runner.h"

#include <algorithm>

#include "sim/text/unicode_text.h"
#include "tools/quorvel_sim/shown_text.h"

namespace runner {

namespace {

constexpr std::uint32_t kReloadSettings = 242;

}  // namespace

StepRunner::StepRunner(sim::Driver& device, int timeoutSeconds, std::function<bool()> stopWaiting)
    : device_(device), timeoutSeconds_(timeoutSeconds), stopWaiting_(std::move(stopWaiting)) {}

StepFailure StepRunner::NotIdle() const {
    std::string message =
        "the device was not idle within " + std::to_string(timeoutSeconds_) + " s of its time";
    // What holds it up, when threads wait for one another.
    if (std::string waits = device_.Waits(); !waits.empty()) message += " (" + waits + ")";
    return {message, kNotIdle};
}

std::optional<StepFailure> StepRunner::StartProgram(std::uint32_t* pid) {
    std::string why;
    *pid = device_.StartProgram(&why);
    if (*pid == 0) return StepFailure{"start: " + why, kBadUsage};
    // The next step comes once the new copy waits for input, as a person's next key would.
    if (!device_.WaitIdle(sim::Milliseconds(timeoutSeconds_ * 1000))) return NotIdle();
    return std::nullopt;
}

std::optional<StepFailure> StepRunner::Run(const ScriptStep& step) {
    const sim::Milliseconds timeout(timeoutSeconds_ * 1000);
    switch (step.kind) {
        case StepKind::Press:
            device_.Press(step.vk);
            return std::nullopt;
        case StepKind::Release:
            device_.Release(step.vk);
            return std::nullopt;
        case StepKind::Tap:
            device_.Tap(step.vk);
            return std::nullopt;
        case StepKind::Wait:
            return Wait(step.milliseconds);
        case StepKind::Idle:
            if (!device_.WaitIdle(timeout)) return NotIdle();
            return std::nullopt;
        case StepKind::Start: {
            std::uint32_t pid = 0;
            return StartProgram(&pid);
        }
        case StepKind::Shot: {
            std::string why;
            if (!device_.SaveScreenshot(step.path, &why)) return StepFailure{why, kBadUsage};
            return std::nullopt;
        }
        case StepKind::Popup:
            return AwaitPopup();
        case StepKind::Reg:
        case StepKind::RegDelete:
            return ChangeRegistry(step);
        case StepKind::Notify:
            device_.NotifySettingsChange(kReloadSettings);
            return std::nullopt;
        case StepKind::WorkArea:
            device_.SetWorkArea(
                sim::ScreenRect{step.area[0], step.area[1], step.area[2], step.area[3]});
            return std::nullopt;
        case StepKind::Post:
            return Post(step.post);
        case StepKind::Close:
            device_.CloseApplication(step.windowClass);
            return std::nullopt;
        case StepKind::LowMemory:
            device_.LowMemory();
            return std::nullopt;
        case StepKind::Storage:
            device_.SetStorageDelay(step.milliseconds);
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<StepFailure> StepRunner::Wait(std::uint32_t milliseconds) {
    // Device time; a reason to stop ends a long wait early.
    device_.Run(sim::Milliseconds(milliseconds), stopWaiting_);
    return std::nullopt;
}

std::optional<StepFailure> StepRunner::AwaitPopup() {
    const bool shown = device_.WaitUntil(
        [&] {
            std::vector<sim::PopupInfo> popups = device_.Popups();
            return std::any_of(popups.begin(), popups.end(),
                               [](const sim::PopupInfo& popup) { return !popup.closed; });
        },
        sim::Milliseconds(timeoutSeconds_ * 1000));
    if (shown) return std::nullopt;
    return StepFailure{"no popup came on screen within " + std::to_string(timeoutSeconds_) + " s",
                       kNotIdle};
}

std::optional<StepFailure> StepRunner::ChangeRegistry(const ScriptStep& step) {
    const RegistryStep& reg = step.registry;
    const std::u16string key = sim::Widen(reg.key);
    if (step.kind == StepKind::Reg) {
        if (device_.ChangeRegistryValue(reg.root, key, sim::Widen(*reg.name), reg.type, reg.data)) {
            return std::nullopt;
        }
        return StepFailure{"reg: cannot write " + Shown(*reg.name) + " below " + Shown(reg.key),
                           kBadUsage};
    }
    // What is not there is as good as deleted.
    if (reg.name) {
        device_.DeleteRegistryValue(reg.root, key, sim::Widen(*reg.name));
    } else {
        device_.DeleteRegistryKey(reg.root, key);
    }
    return std::nullopt;
}

std::optional<StepFailure> StepRunner::Post(const PostStep& post) {
    std::optional<sim::WindowInfo> window = device_.FindWindow(post.windowClass);
    if (window && device_.PostToWindow(window->hwnd, post.message, post.wParam, post.lParam)) {
        return std::nullopt;
    }
    return StepFailure{"post: no top-level window of class " + Shown(post.windowClass), kBadUsage};
}

}  // namespace runner
