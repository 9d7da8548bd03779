// Start-up: the normal start, every start-up failure (each ends with exit code 0 and leaves
// nothing on screen), the 20-character title buffer, and the main window's commands.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shell/main_window.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"
#include "support/res_image.h"

namespace {

using quorvel_test::Ascii;
using quorvel_test::CallsAmong;
using quorvel_test::Details;
using quorvel_test::EventsOf;
using quorvel_test::Hex;
using quorvel_test::kPatience;
using quorvel_test::ProgramString;
using sim::WindowInfo;

using Bytes = std::vector<std::uint8_t>;

// The program's image with some of its strings replaced: the same resources otherwise.
sim::ProgramImage ProgramWithStrings(const std::map<std::uint32_t, std::u16string>& replaced) {
    sim::ProgramImage image = sim::QuorvelProgram();
    if (replaced.empty()) return image;
    std::optional<sim::ResourceFile> file = sim::ResourceFile::Parse(image.resources, nullptr);
    if (!file) return image;
    std::vector<Bytes> entries;
    for (const sim::ResourceEntry& entry : file->Entries()) {
        if (entry.type != sim::ResourceKey::Number(sim::kResourceTypeString)) {
            entries.push_back(quorvel_test::ResEntry(entry.type, entry.name,
                                                     Bytes(entry.data.begin(), entry.data.end())));
            continue;
        }
        Bytes block;
        std::uint32_t first = (entry.name.number - 1u) * 16u;
        for (std::uint32_t id = first; id < first + 16; ++id) {
            auto it = replaced.find(id);
            std::u16string text =
                it != replaced.end() ? it->second : std::u16string(file->String(id).value_or(u""));
            block.push_back(static_cast<std::uint8_t>(text.size()));
            block.push_back(static_cast<std::uint8_t>(text.size() >> 8));
            for (char16_t c : text) {
                block.push_back(static_cast<std::uint8_t>(c));
                block.push_back(static_cast<std::uint8_t>(c >> 8));
            }
        }
        entries.push_back(quorvel_test::ResEntry(entry.type, entry.name, block));
    }
    // The device keeps pointing into the image for the rest of the host process, which
    // boots one device.
    static Bytes rewritten;
    rewritten = quorvel_test::ResImage(entries);
    image.resources = rewritten;
    return image;
}

// --- The normal start ------------------------------------------------------------------

struct Profile {
    const char* name;
    sim::ScreenRect workArea;
};

void PrintTo(const Profile& profile, std::ostream* out) {
    *out << profile.name;
}

class NormalStartTest : public quorvel_test::DeviceTest,
                        public ::testing::WithParamInterface<Profile> {
  protected:
    NormalStartTest() : DeviceTest(GetParam().name) {}
};

TEST_P(NormalStartTest, MainWindowFillsTheWorkAreaWithTheSoftKeyBarShownAndPainted) {
    std::uint32_t pid = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    ASSERT_TRUE(device_.IsRunning(pid));

    std::optional<WindowInfo> window = device_.FindWindow("HelloApp");
    ASSERT_TRUE(window.has_value());
    const sim::ScreenRect& work = GetParam().workArea;
    EXPECT_EQ(window->pid, pid);
    EXPECT_EQ(window->title, ProgramString(103));
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->x, work.left);
    EXPECT_EQ(window->y, work.top);
    EXPECT_EQ(window->width, work.Width());
    EXPECT_EQ(window->height, work.Height());
    ASSERT_TRUE(device_.Foreground().has_value());
    EXPECT_EQ(device_.Foreground()->hwnd, window->hwnd);

    ASSERT_NE(window->menuBar, 0u);
    std::optional<WindowInfo> bar;
    for (const WindowInfo& each : device_.Windows()) {
        if (each.hwnd == window->menuBar) bar = each;
    }
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->owner, window->hwnd);
    EXPECT_EQ(bar->softKeys, (std::vector<std::string>{"Enable", "Exit"}));

    std::vector<sim::TraceEntry> trace = device_.Trace(pid);
    EXPECT_EQ(CallsAmong(trace, {"LoadStringW", "CreateMutexW", "RegisterClassW", "CreateWindowExW",
                                 "SystemParametersInfoW", "SHCreateMenuBar", "ShowWindow",
                                 "UpdateWindow", "BeginPaint", "EndPaint", "GetMessageW"}),
              (std::vector<std::string>{"LoadStringW", "CreateMutexW", "RegisterClassW",
                                        "CreateWindowExW", "SystemParametersInfoW",
                                        "SHCreateMenuBar", "LoadStringW", "ShowWindow",
                                        "UpdateWindow", "BeginPaint", "EndPaint", "GetMessageW"}));
    std::vector<std::string> strings = Details(device_.Trace(pid, "LoadStringW"));
    ASSERT_EQ(strings.size(), 2u);
    std::string instance = strings[0].substr(0, strings[0].find(','));
    EXPECT_EQ(strings[0], instance + ", 103, 20");
    EXPECT_EQ(strings[1], instance + ", 104, 30");
    // Every field of the class record: no extra bytes, icon, cursor or menu.
    HGDIOBJ white = nullptr;
    quorvel_test::RunOnDevice(device_, [&] {
        white = GetStockObject(WHITE_BRUSH);
        return 0;
    });
    EXPECT_EQ(
        Details(device_.Trace(pid, "RegisterClassW")),
        std::vector<std::string>{
            "\"HelloApp\", style 3, proc " + Hex(reinterpret_cast<std::uintptr_t>(&MainWndProc)) +
            ", extra 0 0, instance " + instance + ", icon 0x0, cursor 0x0, brush " +
            Hex(reinterpret_cast<std::uintptr_t>(white)) + ", menu NULL"});
    EXPECT_EQ(Details(device_.Trace(pid, "GetStockObject")), std::vector<std::string>{"0"});
    // WS_CLIPCHILDREN and nothing else: not visible until the start-up show command.
    EXPECT_EQ(Details(device_.Trace(pid, "CreateWindowExW")),
              std::vector<std::string>{"\"HelloApp\", \"" + ProgramString(103) + "\", 0x2000000"});
    EXPECT_EQ(Details(device_.Trace(pid, "SHCreateMenuBar")),
              std::vector<std::string>{Hex(window->hwnd) + ", 105"});
    EXPECT_EQ(Details(device_.Trace(pid, "ShowWindow")),
              std::vector<std::string>{Hex(window->hwnd) + ", 5"});
    EXPECT_TRUE(device_.NamedMutexExists(u"HelloApp"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, NormalStartTest,
                         ::testing::Values(Profile{"qvga", {0, 27, 240, 293}},
                                           Profile{"176x220", {0, 20, 176, 200}}),
                         [](const auto& info) {
                             return std::string(info.param.name) == "qvga" ? "Qvga" : "P176x220";
                         });

// The shell's show command reaches the first ShowWindow unchanged.
class ShowCommandTest : public quorvel_test::DeviceTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(ShowCommandTest, GoesToTheFirstShowWindowOfTheMainWindow) {
    const int showCommand = GetParam();
    std::uint32_t pid = device_.StartProgram(nullptr, showCommand);
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::optional<WindowInfo> window = device_.FindWindow("HelloApp");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(Details(device_.Trace(pid, "ShowWindow")),
              std::vector<std::string>{Hex(window->hwnd) + ", " + std::to_string(showCommand)});
    EXPECT_EQ(window->visible, showCommand != SW_HIDE);
}

INSTANTIATE_TEST_SUITE_P(Commands, ShowCommandTest,
                         ::testing::Values(SW_SHOWNORMAL, SW_SHOW, SW_HIDE),
                         [](const auto& info) { return "Show" + std::to_string(info.param); });

// --- Start-up failures -----------------------------------------------------------------

struct StartupFailure {
    const char* name;
    sim::FaultSpec fault;                                    // none when `function` is empty
    std::map<std::uint32_t, std::u16string> strings;         // replaced strings of the program
    std::vector<std::pair<std::string, std::size_t>> calls;  // how often each step ran
    bool windowForAMoment;  // creation was abandoned inside CreateWindowExW
};

void PrintTo(const StartupFailure& failure, std::ostream* out) {
    *out << failure.name;
}

// Only the program calls these once the device has booted, so the faults match any process.
const StartupFailure kStartupFailures[] = {
    {"TitleStringFails",
     {"LoadStringW", 0, 0, 1},
     {},
     {{"LoadStringW", 1}, {"CreateMutexW", 0}, {"RegisterClassW", 0}, {"CreateWindowExW", 0}},
     false},
    {"TitleStringEmpty",
     {},
     {{103, u""}},
     {{"LoadStringW", 1}, {"CreateMutexW", 0}, {"RegisterClassW", 0}, {"CreateWindowExW", 0}},
     false},
    {"MutexFails",
     {"CreateMutexW", 0, 0, -1},
     {},
     {{"CreateMutexW", 1},
      {"GetLastError", 0},
      {"FindWindowW", 0},
      {"Sleep", 0},
      {"RegisterClassW", 0},
      {"CreateWindowExW", 0}},
     false},
    {"ClassRegistrationFails",
     {"RegisterClassW", 0, 0, -1},
     {},
     {{"CreateMutexW", 1}, {"RegisterClassW", 1}, {"CreateWindowExW", 0}},
     false},
    {"MenuBarFails",
     {"SHCreateMenuBar", 0, 0, -1},
     {},
     {{"CreateWindowExW", 1}, {"SHCreateMenuBar", 1}, {"LoadStringW", 1}, {"UpdateWindow", 0}},
     true},
    {"ProductNameStringFails",
     {"LoadStringW", 0, 1, 1},
     {},
     {{"CreateWindowExW", 1}, {"SHCreateMenuBar", 1}, {"LoadStringW", 2}, {"UpdateWindow", 0}},
     true},
    {"ProductNameStringEmpty",
     {},
     {{104, u""}},
     {{"CreateWindowExW", 1}, {"SHCreateMenuBar", 1}, {"LoadStringW", 2}, {"UpdateWindow", 0}},
     true},
    {"WindowCreationFails",
     {"CreateWindowExW", 0, 0, -1},
     {},
     {{"RegisterClassW", 1}, {"CreateWindowExW", 1}, {"SHCreateMenuBar", 0}},
     false},
};

class StartupFailureTest : public quorvel_test::DeviceTest,
                           public ::testing::WithParamInterface<StartupFailure> {
  protected:
    StartupFailureTest() : DeviceTest("qvga", ProgramWithStrings(GetParam().strings)) {}
};

TEST_P(StartupFailureTest, EndsWithExitCodeZeroAndShowsNothing) {
    const StartupFailure& failure = GetParam();
    if (!failure.fault.function.empty()) device_.InjectFault(failure.fault);
    std::uint32_t pid = device_.StartProgram();
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));

    EXPECT_EQ(device_.ExitCode(pid), 0);
    std::vector<sim::DeviceEvent> exits = EventsOf(device_, sim::events::kProcessExit, pid);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].Field("ended-by"), nullptr) << "it must end by itself";
    for (const auto& [function, count] : failure.calls) {
        EXPECT_EQ(device_.CallCount(pid, function), count) << function;
    }
    EXPECT_EQ(device_.CallCount(pid, "ShowWindow"), 0u);
    EXPECT_EQ(device_.CallCount(pid, "GetMessageW"), 0u);
    EXPECT_TRUE(device_.Events(sim::events::kWindowShow).empty());
    // The Home screen stays the foreground.
    for (const sim::DeviceEvent& event : device_.Events(sim::events::kForeground)) {
        EXPECT_EQ(event.Text("class"), "DesktopExplorerWindow");
    }
    for (const WindowInfo& window : device_.Windows()) EXPECT_NE(window.pid, pid);
    EXPECT_FALSE(device_.NamedMutexExists(u"HelloApp"));

    std::vector<sim::DeviceEvent> created = EventsOf(device_, sim::events::kWindowCreate, pid);
    if (!failure.windowForAMoment) {
        EXPECT_TRUE(created.empty());
        return;
    }
    // The main window existed only inside CreateWindowExW, and went with everything it owned.
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0].Text("class"), "HelloApp");
    std::vector<sim::DeviceEvent> destroyed = device_.Events(sim::events::kWindowDestroy);
    for (const sim::DeviceEvent& window : created) {
        bool gone = false;
        for (const sim::DeviceEvent& each : destroyed)
            gone |= each.Int("hwnd") == window.Int("hwnd");
        EXPECT_TRUE(gone) << window.ToJsonLine();
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, StartupFailureTest, ::testing::ValuesIn(kStartupFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The title: 19 characters and the terminator ---------------------------------------

class LongTitleTest : public quorvel_test::DeviceTest {
  protected:
    LongTitleTest()
        : DeviceTest("qvga", ProgramWithStrings({{103, u"Quorvel Scroller Deluxe Edition"}})) {}
};

TEST_F(LongTitleTest, TitleIsCutTo19CharactersForTheWindowAndForTheSearch) {
    const std::string cut = "Quorvel Scroller De";
    std::uint32_t first = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::optional<WindowInfo> window = device_.FindWindow("HelloApp");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->title, cut);
    EXPECT_EQ(Details(device_.Trace(first, "CreateWindowExW")),
              std::vector<std::string>{"\"HelloApp\", \"" + cut + "\", 0x2000000"});

    std::uint32_t second = device_.StartProgram();
    ASSERT_TRUE(device_.WaitForExit(second, kPatience));
    EXPECT_EQ(device_.ExitCode(second), 0);
    EXPECT_EQ(Details(device_.Trace(second, "FindWindowW")),
              std::vector<std::string>{"\"HelloApp\", \"" + cut + "\""});
    EXPECT_EQ(Details(device_.Trace(second, "SetForegroundWindow")),
              std::vector<std::string>{Hex(window->hwnd | 1)});
    EXPECT_TRUE(device_.IsRunning(first));
}

// --- Commands: the whole wParam is the command id --------------------------------------

using CommandTest = quorvel_test::DeviceTest;

TEST_F(CommandTest, CommandWithANonZeroHighWordGoesToTheDefaultProcedure) {
    std::uint32_t program = device_.StartProgram();
    ASSERT_TRUE(device_.WaitIdle(kPatience));
    std::optional<WindowInfo> window = device_.FindWindow("HelloApp");
    ASSERT_TRUE(window.has_value());
    const HWND target = reinterpret_cast<HWND>(window->hwnd);

    struct Command {
        WPARAM wParam;
        LRESULT answer;
        bool toDefault;
    };
    // The exact commands come last: they run the Enable and Exit commands.
    const Command commands[] = {
        {0x10000 | 40001, 0, true},
        {0x10000 | 40004, 0, true},
        {0xFFFF0000u | 40001, 0, true},
        {40002, 0, true},
        {0, 0, true},
        {40001, 1, false},
        {40004, 1, false},
    };
    std::vector<LRESULT> answers(std::size(commands), -7);
    std::uint32_t sender = device_.StartInProgram([&] {
        for (std::size_t i = 0; i < std::size(commands); ++i) {
            answers[i] = SendMessageW(target, WM_COMMAND, commands[i].wParam, 0);
        }
        return 0;
    });
    ASSERT_TRUE(device_.WaitForExit(sender, kPatience));

    std::vector<std::string> defaulted;
    for (const std::string& detail : Details(device_.Trace(program, "DefWindowProcW"))) {
        if (detail.find(", 273, ") != std::string::npos) defaulted.push_back(detail);
    }
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        EXPECT_EQ(answers[i], commands[i].answer) << "wParam " << commands[i].wParam;
        if (commands[i].toDefault) {
            expected.push_back(Hex(window->hwnd) + ", 273, " + std::to_string(commands[i].wParam) +
                               ", 0");
        }
    }
    EXPECT_EQ(defaulted, expected);
}

}  // namespace
