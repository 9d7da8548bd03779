// Helpers for tests that boot the simulated device. One device per host process, so a test
// that boots one runs as a process of its own (ctest runs each test case that way).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/image/program_resources.h"
#include "sim/image/quorvel_program.h"
#include "sim/platform/device_platform.h"
#include "sim/resources/res_file.h"
#include "sim/text/event_names.h"
#include "support/scratch_dir.h"

namespace quorvel_test {

// Long enough for anything the device does; short enough that a hang fails the test.
inline constexpr sim::Milliseconds kPatience{10000};

// A state directory of the device's own, removed when the test ends.

// A booted device with the program's image. Declared after its state directory, so it shuts
// down before the directory goes.
class DeviceTest : public ::testing::Test {
  protected:
    explicit DeviceTest(const std::string& profile = "qvga",
                        sim::ProgramImage program = sim::QuorvelProgram(),
                        const sim::Schedule& schedule = {})
        : device_(sim::DriverOptions{profile, state_.path(), program}, schedule) {}

    // Whether a window of that class is in front.
    bool InFront(const std::string& className) const {
        std::optional<sim::WindowInfo> front = device_.Foreground();
        return front && front->className == className;
    }

    // Starts the program and waits for its info screen: the program's pid and main window.
    void StartAndFindMainWindow(std::uint32_t* program, std::uintptr_t* window) {
        *program = device_.StartProgram();
        ASSERT_NE(*program, 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        std::optional<sim::WindowInfo> found = device_.FindWindow("HelloApp");
        ASSERT_TRUE(found.has_value());
        *window = found->hwnd;
    }

    // Starts the program and chooses Enable: after its popup the browser is in front.
    void StartAndEnable(std::uint32_t* program) {
        *program = device_.StartProgram();
        ASSERT_NE(*program, 0u);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        device_.Tap(VK_TSOFT1);
        ASSERT_TRUE(device_.WaitIdle(kPatience));
        ASSERT_TRUE(InFront("IExplore"));
    }

    ScratchDir state_;
    sim::Driver device_;
};

// Runs `body` as a device process of the program's image and waits for it to end; gives its
// exit code (-1 when it did not end).
inline int RunOnDevice(sim::Driver& device, std::function<int()> body) {
    std::uint32_t pid = device.StartInProgram(std::move(body));
    EXPECT_TRUE(device.WaitForExit(pid, kPatience));
    return device.ExitCode(pid).value_or(-1);
}

// On the device: registers a window class of the calling process with a white background.
inline ATOM RegisterTestClass(LPCWSTR name, WNDPROC proc) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
}

// Lets a device program stop at numbered points while the test looks at the device.
class Checkpoints {
  public:
    // A test that returns lets every waiting program thread go and outlives its last look at
    // these counters, which live on the test's stack.
    ~Checkpoints() {
        released_ = std::numeric_limits<int>::max();
        // On the one processor no device thread runs after the test's last wait; on the free
        // pace they do.
        if (sim::PaceFromEnvironment() != sim::Pace::Free) return;
        while (inside_ > 0) std::this_thread::yield();
    }
    // On the device: marks point `k` as reached and waits until the test lets it go on.
    void Pass(int k) {
        ++inside_;
        reached_ = k;
        while (released_ < k) Sleep(2);
        --inside_;
    }
    // From the test.
    bool AwaitReached(const sim::Driver& device, int k) const {
        return device.WaitUntil([&] { return reached_ >= k; }, kPatience);
    }
    void Release(int k) { released_ = k; }

  private:
    std::atomic<int> reached_ = 0;
    std::atomic<int> released_ = 0;
    std::atomic<int> inside_ = 0;
};

// A handle as the trace writes it.
inline std::string Hex(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Plain ASCII text between the device's UTF-16 and the driver's UTF-8; other characters
// become '?', which no test expects.
inline std::string Ascii(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
inline std::u16string Wide(std::string_view text) {
    std::u16string out;
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'?';
    return out;
}

// The key-click sound the phone's registry holds ("Script" of
// HKEY_CURRENT_USER\ControlPanel\Sounds\Keypress), as ASCII; "(none)" without one.
inline std::string KeyClickScript(const sim::Driver& device) {
    std::optional<sim::RegistryValue> value = device.GetRegistryValue(
        sim::kRootCurrentUser, u"ControlPanel\\Sounds\\Keypress", u"Script");
    if (!value || value->data.size() < 2) return "(none)";
    std::string text;
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        if (value->data[i] == 0 && value->data[i + 1] == 0) break;
        text += static_cast<char>(value->data[i]);
    }
    return text;
}

// A string of the program's own resources.
inline std::string ProgramString(std::uint32_t id) {
    std::optional<sim::ResourceFile> file =
        sim::ResourceFile::Parse(sim::ProgramResources(), nullptr);
    if (!file) return {};
    std::optional<std::u16string_view> text = file->String(id);
    return text ? Ascii(*text) : std::string();
}

// The names of the calls in `trace` that are among `functions`, in order.
inline std::vector<std::string> CallsAmong(const std::vector<sim::TraceEntry>& trace,
                                           std::initializer_list<std::string> functions) {
    std::set<std::string> wanted(functions);
    std::vector<std::string> names;
    for (const sim::TraceEntry& entry : trace) {
        if (wanted.count(entry.function) != 0) names.push_back(entry.function);
    }
    return names;
}

// The detail strings of the calls in `trace`, in order.
inline std::vector<std::string> Details(const std::vector<sim::TraceEntry>& trace) {
    std::vector<std::string> details;
    for (const sim::TraceEntry& entry : trace) details.push_back(entry.detail);
    return details;
}

// The events of `kind` about process `pid`.
inline std::vector<sim::DeviceEvent> EventsOf(const sim::Driver& device, const std::string& kind,
                                              std::uint32_t pid) {
    std::vector<sim::DeviceEvent> result;
    for (sim::DeviceEvent& event : device.Events(kind)) {
        if (event.Int("pid") == static_cast<std::int64_t>(pid)) result.push_back(std::move(event));
    }
    return result;
}

// After Exit was chosen: the program ends by itself with 0 and leaves no window behind.
inline void ExpectEndedByItselfLeavingNoWindow(sim::Driver& device, std::uint32_t program) {
    ASSERT_TRUE(device.WaitForExit(program, kPatience)) << "Exit did not end the program";
    EXPECT_EQ(device.ExitCode(program), 0);
    const std::vector<sim::DeviceEvent> exits =
        EventsOf(device, sim::events::kProcessExit, program);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Field("ended-by"), nullptr) << "it must end by itself";
    ASSERT_TRUE(device.WaitIdle(kPatience));
    for (const sim::WindowInfo& window : device.Windows()) {
        EXPECT_NE(window.pid, program) << window.className << " left behind";
    }
}

}  // namespace quorvel_test
