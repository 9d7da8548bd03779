// quorvel-sim --window under a private Xvfb, driven as a person would: clicks on the drawn
// keys and typed keys reach the device's keypad (a held key repeats), F12 writes the
// device's screenshot, the window's screen area is that screenshot at the window's scale
// (twice its size where that fits the display, else its own, or as --scale says), the title
// tells the program's state (and follows Home), a script runs before the window (a long one
// too), SIGTERM closes it as closing the window does, and --record writes the session as a
// script whose run without a window is the same run. Skips when no X server can be started.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "sim/device/profile.h"
#include "sim/text/keypad_names.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"
#include "tools/quorvel_sim/window/face_layout.h"
#include "tools/quorvel_sim/window/key_hit.h"
#include "window/x_session.h"

namespace {

namespace keypad = sim::keypad;

using runner::window::FaceKey;
using runner::window::FaceLayout;
using runner::window::KeyOf;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kPatience{30000};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The device times of the transcript's key events of that kind for that key.
std::vector<long long> KeyTimes(const std::string& transcript, const char* msg, int vk) {
    const std::regex line("\\{\"t\":(\\d+),\"event\":\"key\",.*\"msg\":\"" + std::string(msg) +
                          "\",\"vk\":" + std::to_string(vk) + "(,.*)?\\}");
    std::vector<long long> times;
    std::istringstream lines(transcript);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line)) times.push_back(std::stoll(match[1]));
    }
    return times;
}

// Waits with patience until `done` holds.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Where a click presses the key: the middle of its area.
std::pair<int, int> PointOn(const FaceLayout& face, const FaceKey& key) {
    long long sx = 0, sy = 0, n = 0;
    for (int y = key.bounds.y; y < key.bounds.Bottom(); ++y) {
        for (int x = key.bounds.x; x < key.bounds.Right(); ++x) {
            if (runner::window::KeyContains(face, key, x + 0.5, y + 0.5)) sx += x, sy += y, ++n;
        }
    }
    return {static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// The private display, SDL's own renderer putting its pixels straight to the X server (no
// OpenGL, whose software implementation compiles code at run time and keeps it past exit),
// and no desktop session: SDL would otherwise reach the session bus of whoever runs the
// tests, and libdbus's attempt to start one leaves memory behind.
std::vector<std::string> WindowEnvironment(const std::string& display) {
    return {"DISPLAY=" + display, "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-test-bus"};
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.KeepIfFailed();
        std::string why;
        x_ = StartX(&why);
        if (!x_) GTEST_SKIP() << "no X server for the window test: " << why;
    }

    // A private X server whose messages go to the test's folder.
    std::unique_ptr<quorvel_test::XSession> StartX(std::string* why, int width = 1024,
                                                   int height = 1200) {
        ++servers_;
        return quorvel_test::XSession::Start(
            why, width, height, dir_.path() / ("xvfb-" + std::to_string(servers_) + ".log"));
    }

    // Starts quorvel-sim --window with these further options; true once its window is there.
    // The face is the one of that scale.
    bool StartWindow(const std::string& device, const std::vector<std::string>& more = {},
                     int scale = 2) {
        const std::optional<sim::DeviceProfile> phone = sim::DeviceProfile::Named(device);
        if (!phone) return false;
        face_ = runner::window::LayoutFace(phone->width, phone->height, scale);
        std::vector<std::string> argv = {QUORVEL_SIM_PATH, "--window",     "--device",
                                         device,           "--transcript", Path("t.jsonl"),
                                         "--state",        Path("state")};
        argv.insert(argv.end(), more.begin(), more.end());
        std::vector<std::string> environment = WindowEnvironment(x_->Display());
        environment.insert(environment.end(), moreEnvironment_.begin(), moreEnvironment_.end());
        sim_ = quorvel_test::Spawn(argv, environment, dir_.path(), dir_.path() / "out.txt",
                                   dir_.path() / "err.txt");
        if (!sim_) return false;
        // A runner that ended has no window to wait for.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::optional<std::string> window;
        while (!(window = x_->WaitForWindow("^Quorvel on ", 200ms)) && !sim_->Ended() &&
               std::chrono::steady_clock::now() < deadline) {
        }
        if (!window) {
            std::ofstream(dir_.path() / "err.txt", std::ios::app)
                << "(the test) no window: " << x_->Report() << "\n";
            return false;
        }
        window_ = *window;
        // Said in the test's log, passed or not: how often a loaded machine needs it.
        if (ReadAll(dir_.path() / "err.txt").find("trying again") != std::string::npos) {
            std::printf("the runner tried the display again\n");
        }
        return true;
    }

    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    std::string Transcript() const { return ReadAll(dir_.path() / "t.jsonl"); }

    // Clicks the key on the face and waits until the device had its press and release.
    void ClickKey(std::uint8_t vk, int deliveredVk) {
        const FaceKey* key = KeyOf(face_, vk);
        ASSERT_NE(key, nullptr);
        const auto [x, y] = PointOn(face_, *key);
        const std::size_t downs = KeyTimes(Transcript(), "down", deliveredVk).size();
        const std::size_t ups = KeyTimes(Transcript(), "up", deliveredVk).size();
        x_->Click(window_, x, y);
        EXPECT_TRUE(WaitUntil([&] {
            return KeyTimes(Transcript(), "down", deliveredVk).size() == downs + 1 &&
                   KeyTimes(Transcript(), "up", deliveredVk).size() == ups + 1;
        })) << "a click at "
            << x << "," << y << " for vk " << int{vk} << "\n"
            << Transcript();
    }

    // F12 until the window's screen area is the screenshot it wrote, at the face's scale (the
    // screen may change in between), and that screenshot is not `unlike` when one is given. The
    // screenshots written are counted in *shots; the one matched goes to *matched.
    ::testing::AssertionResult WindowShowsTheDeviceScreen(int* shots,
                                                          sim::Surface* matched = nullptr,
                                                          const sim::Surface* unlike = nullptr) {
        std::string last = "no screenshot";
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            ++*shots;
            const std::string name = "quorvel-screen-" + std::to_string(*shots) + ".png";
            x_->Keys("F12");
            if (!WaitUntil([&] { return std::filesystem::exists(dir_.path() / name); })) {
                return ::testing::AssertionFailure() << name << " not written\n"
                                                     << ReadAll(dir_.path() / "err.txt");
            }
            std::optional<sim::Surface> shot;
            WaitUntil(
                [&] { return (shot = quorvel_test::ReadPng(dir_.path() / name)).has_value(); });
            std::optional<sim::Surface> window = x_->Capture(window_);
            if (!shot || !window) return ::testing::AssertionFailure() << "cannot read pictures";
            if (window->Width() != face_.width || window->Height() != face_.height) {
                return ::testing::AssertionFailure()
                       << "window " << window->Width() << "x" << window->Height();
            }
            last = Compare(*window, *shot);
            if (last.empty() && unlike != nullptr && *shot == *unlike) {
                last = "the device's screen has not changed";
            }
            if (last.empty()) {
                if (matched != nullptr) *matched = *shot;
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << last;
    }

    // Empty when the window's screen area is the shot at the face's scale.
    std::string Compare(const sim::Surface& window, const sim::Surface& shot) const {
        const int scale = face_.scale;
        if (shot.Width() * scale != face_.screen.width ||
            shot.Height() * scale != face_.screen.height) {
            return "screenshot " + std::to_string(shot.Width()) + "x" +
                   std::to_string(shot.Height());
        }
        for (int y = 0; y < face_.screen.height; ++y) {
            for (int x = 0; x < face_.screen.width; ++x) {
                if (window.Pixel(face_.screen.x + x, face_.screen.y + y) !=
                    shot.Pixel(x / scale, y / scale)) {
                    std::ostringstream why;
                    why << "window pixel " << x << "," << y << " of the screen differs";
                    return why.str();
                }
            }
        }
        return "";
    }

    quorvel_test::ScratchDir dir_;
    int servers_ = 0;
    std::vector<std::string> moreEnvironment_;  // for quorvel-sim, besides the display's
    std::unique_ptr<quorvel_test::XSession> x_;
    std::unique_ptr<quorvel_test::ChildProcess> sim_;
    FaceLayout face_;
    std::string window_;
};

TEST_F(WindowTest, ClicksAndKeysReachTheDeviceAndTheWindowShowsItsScreen) {
    ASSERT_TRUE(StartWindow("qvga")) << ReadAll(dir_.path() / "err.txt");
    EXPECT_TRUE(WaitUntil([&] {
        return x_->Title(window_) == "Quorvel on qvga: running, window shown, front HelloApp";
    })) << x_->Title(window_);

    int shots = 0;
    sim::Surface programScreen;
    EXPECT_TRUE(WindowShowsTheDeviceScreen(&shots, &programScreen));
    const std::string programTitle = x_->Title(window_);

    // Keys all over the face: keypad corners, the d-pad's four arrows and its action key.
    for (std::uint8_t vk :
         {keypad::Digit(1), keypad::Digit(2), keypad::Digit(0), keypad::kStar, keypad::kPound,
          keypad::kUp, keypad::kDown, keypad::kLeft, keypad::kRight, keypad::kAction}) {
        ClickKey(vk, vk);
    }
    // Typed keys.
    x_->Keys("7 Down Return");
    EXPECT_TRUE(WaitUntil([&] {
        const std::string t = Transcript();
        return KeyTimes(t, "up", '7').size() == 1 && KeyTimes(t, "up", keypad::kDown).size() == 2 &&
               KeyTimes(t, "up", keypad::kAction).size() == 2;
    })) << Transcript();

    // A held key repeats as presses without a release, after 500 ms and then every 100 ms;
    // meanwhile the face shows it pressed.
    const FaceKey* five = KeyOf(face_, '5');
    const auto [x, y] = PointOn(face_, *five);
    std::optional<sim::Surface> released = x_->Capture(window_);
    ASSERT_TRUE(released.has_value());
    const int edgeX = five->bounds.x + 4;  // inside the key, clear of its label
    const int edgeY = five->bounds.y + five->bounds.height / 2;
    x_->MouseDown(window_, x, y);
    EXPECT_TRUE(WaitUntil([&] { return KeyTimes(Transcript(), "down", '5').size() >= 3; }))
        << Transcript();
    EXPECT_TRUE(WaitUntil([&] {
        std::optional<sim::Surface> held = x_->Capture(window_);
        return held && held->Pixel(edgeX, edgeY) != released->Pixel(edgeX, edgeY);
    })) << "the held key is drawn pressed";
    EXPECT_TRUE(KeyTimes(Transcript(), "up", '5').empty()) << "no release while held";
    x_->MouseUp();
    EXPECT_TRUE(WaitUntil([&] { return KeyTimes(Transcript(), "up", '5').size() == 1; }));
    const std::vector<long long> downs = KeyTimes(Transcript(), "down", '5');
    ASSERT_GE(downs.size(), 3u);
    // The delay shows, with room for a slow delivery of the first press (the exact timing is
    // the held keys' own test).
    EXPECT_GE(downs[1] - downs[0], 400) << "the repeat's delay";
    EXPECT_TRUE(WaitUntil([&] {
        std::optional<sim::Surface> now = x_->Capture(window_);
        return now && now->Pixel(edgeX, edgeY) == released->Pixel(edgeX, edgeY);
    })) << "the key is drawn up again";

    // A soft key goes to the menu bar: the program's Enable, after whose popup the browser is
    // in front; last, as the keys from then on are the browser's. F2 (the other soft key) then
    // reaches the browser, which has no menu bar.
    ClickKey(keypad::kSoft1, keypad::kSoft1);
    EXPECT_TRUE(WaitUntil([&] { return x_->Title(window_).ends_with("front IExplore"); }))
        << x_->Title(window_);
    x_->Keys("F2");
    EXPECT_TRUE(WaitUntil([&] { return KeyTimes(Transcript(), "up", keypad::kSoft2).size() == 1; }))
        << Transcript();

    // Home brings the Home screen forward (the shell takes the key: no key message): the
    // window follows the screen and the title the window in front.
    const auto [homeX, homeY] = PointOn(face_, *KeyOf(face_, keypad::kHome));
    x_->Click(window_, homeX, homeY);
    EXPECT_TRUE(WindowShowsTheDeviceScreen(&shots, nullptr, &programScreen));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string title = x_->Title(window_);
        return title != programTitle && title.starts_with("Quorvel on qvga: running, window");
    })) << x_->Title(window_);
    EXPECT_NE(ReadAll(dir_.path() / "err.txt").find("screenshot quorvel-screen-2.png"),
              std::string::npos)
        << "each screenshot's name is printed";

    // Closing: the device shuts down and the runner exits as without a window.
    sim_->Signal(SIGTERM);
    EXPECT_EQ(sim_->Wait(kPatience), 0) << ReadAll(dir_.path() / "err.txt");
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("\"event\":\"shot\",\"file\":\"quorvel-screen-1.png\""),
              std::string::npos);
    EXPECT_NE(transcript.find("\"ended-by\":\"shutdown\""), std::string::npos) << transcript;
}

TEST_F(WindowTest, ScriptRunsBeforeTheWindowOnTheNarrowScreen) {
    std::ofstream(Path("script.txt")) << "idle\ntap 5\nidle\nshot before.png\n";
    ASSERT_TRUE(StartWindow("176x220", {"--script", Path("script.txt")}))
        << ReadAll(dir_.path() / "err.txt");
    EXPECT_EQ(KeyTimes(Transcript(), "up", '5').size(), 1u) << "the script ran first\n"
                                                            << Transcript();
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "before.png"));
    EXPECT_TRUE(WaitUntil([&] {
        return x_->Title(window_).starts_with("Quorvel on 176x220: running, window shown");
    })) << x_->Title(window_);
    int shots = 0;
    EXPECT_TRUE(WindowShowsTheDeviceScreen(&shots));
    ClickKey(keypad::kAction, keypad::kAction);
    sim_->Signal(SIGTERM);
    EXPECT_EQ(sim_->Wait(kPatience), 0);
}

// More events before the window than a run without one keeps: the window still finds the
// program's window among them.
TEST_F(WindowTest, ALongScriptBeforeTheWindowLeavesItTheProgramsWindow) {
    std::ofstream script(Path("long.txt"));
    script << "idle\n";
    for (int i = 0; i < 1500; ++i) script << "tap 5\n";
    script << "idle\n";
    script.close();
    ASSERT_TRUE(StartWindow("qvga", {"--script", Path("long.txt")}))
        << ReadAll(dir_.path() / "err.txt");
    EXPECT_GE(KeyTimes(Transcript(), "up", '5').size(), 1500u);
    EXPECT_TRUE(WaitUntil([&] {
        return x_->Title(window_).starts_with("Quorvel on qvga: running, window shown");
    })) << x_->Title(window_);
    sim_->Signal(SIGTERM);
    EXPECT_EQ(sim_->Wait(kPatience), 0);
}

// Without --scale the window is twice the device's size where all of it fits the display,
// else the device's own size; --scale says which. Everything follows the scale: the window's
// size, its screen area pixel for pixel, and where a click presses a key. (The other tests
// have a display the doubled phone fits.)
TEST_F(WindowTest, TheScaleFollowsTheDisplayOrTheOption) {
    struct Case {
        int displayWidth;
        int displayHeight;
        const char* device;
        std::vector<std::string> options;
        int scale;
    };
    // The doubled phones are 576 x 1040 (qvga), 448 x 824 (176x220), 576 x 880 (240x240) and
    // 736 x 880 (320x240). A window larger than the display shows only in part, which no
    // capture could check.
    const Case cases[] = {
        {1024, 830, "qvga", {}, 1},
        {1024, 830, "176x220", {}, 2},
        {1024, 1200, "176x220", {"--scale=1"}, 1},
        {1024, 900, "240x240", {}, 2},
        {1024, 830, "320x240", {}, 1},
    };
    int shots = 0;  // the screenshots' names go on from case to case
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " on " + std::to_string(c.displayWidth) + "x" +
                     std::to_string(c.displayHeight) + " " + ::testing::PrintToString(c.options));
        std::string why;
        x_ = StartX(&why, c.displayWidth, c.displayHeight);
        ASSERT_TRUE(x_) << why;
        ASSERT_TRUE(StartWindow(c.device, c.options, c.scale)) << ReadAll(dir_.path() / "err.txt");
        EXPECT_TRUE(WindowShowsTheDeviceScreen(&shots));
        ClickKey(keypad::kPound, keypad::kPound);  // the keypad's far corner and the d-pad
        ClickKey(keypad::kUp, keypad::kUp);
        sim_->Signal(SIGTERM);
        EXPECT_EQ(sim_->Wait(kPatience), 0) << ReadAll(dir_.path() / "err.txt");
    }
}

// The first line where two texts differ, for a message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string x;
    std::string y;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(left, x));
        const bool moreToo = static_cast<bool>(std::getline(right, y));
        if (!more && !moreToo) return "no line differs";
        if (more != moreToo || x != y) {
            return "line " + std::to_string(line) + ":\n  " + (more ? x : "(none)") + "\n  " +
                   (moreToo ? y : "(none)");
        }
    }
}

// A session driven by hand with --record (clicks, typed keys, a held key that repeats, F12, a
// soft key whose popup brings the browser forward, a key to the browser), closed by a signal;
// then the recording runs without a window, from a fresh state: the transcripts are the same,
// byte for byte, so each key reached the device at the device time the person's did.
class WindowRecordTest : public WindowTest {
  protected:
    void RecordAndRunAgain(const std::string& script, int closeSignal) {
        // In the device's own time, on the tsan preset too: on the host's clock (its free
        // pace) no two runs are the same.
        moreEnvironment_ = {"QUORVEL_DEVICE_PACE=fast"};
        std::vector<std::string> more = {"--record", Path("session.txt")};
        if (!script.empty()) {
            std::ofstream(Path("script.txt")) << script;
            more.insert(more.end(), {"--script", Path("script.txt")});
        }
        ASSERT_TRUE(StartWindow("qvga", more)) << ReadAll(dir_.path() / "err.txt");
        EXPECT_TRUE(WaitUntil([&] {
            return x_->Title(window_).starts_with("Quorvel on qvga: running, window shown");
        })) << x_->Title(window_);

        ClickKey('1', '1');
        x_->Keys("7 Down");
        EXPECT_TRUE(WaitUntil([&] {
            return KeyTimes(Transcript(), "up", '7').size() == 1 &&
                   KeyTimes(Transcript(), "up", keypad::kDown).size() == 1;
        })) << Transcript();
        const auto [x, y] = PointOn(face_, *KeyOf(face_, '5'));
        const std::size_t fives = KeyTimes(Transcript(), "down", '5').size();
        const std::size_t fiveUps = KeyTimes(Transcript(), "up", '5').size();
        x_->MouseDown(window_, x, y);
        EXPECT_TRUE(
            WaitUntil([&] { return KeyTimes(Transcript(), "down", '5').size() >= fives + 3; }));
        x_->MouseUp();
        EXPECT_TRUE(WaitUntil([&] {
            return KeyTimes(Transcript(), "up", '5').size() == fiveUps + 1;
        })) << Transcript();
        x_->Keys("F12");
        EXPECT_TRUE(
            WaitUntil([&] { return std::filesystem::exists(Path("quorvel-screen-1.png")); }));
        ClickKey(keypad::kSoft1, keypad::kSoft1);
        EXPECT_TRUE(WaitUntil([&] { return x_->Title(window_).ends_with("front IExplore"); }))
            << x_->Title(window_);
        // The hook turns 8 into pound and page down for the browser.
        x_->Keys("8");
        EXPECT_TRUE(WaitUntil([&] { return KeyTimes(Transcript(), "up", 34).size() == 1; }))
            << Transcript();
        // Delete: the task manager's End for the program in front, the browser.
        x_->Keys("Delete");
        EXPECT_TRUE(WaitUntil([&] {
            return Transcript().find("\"outcome\":\"closed\"") != std::string::npos;
        })) << Transcript();
        sim_->Signal(closeSignal);
        ASSERT_EQ(sim_->Wait(kPatience), 0) << ReadAll(dir_.path() / "err.txt");

        const std::string recording = ReadAll(Path("session.txt"));
        EXPECT_TRUE(recording.starts_with(
            "# Keypad script recorded by quorvel-sim --record from a session in its window on "
            "the qvga phone; run it again with: quorvel-sim --device qvga --script FILE\n"))
            << recording;
        if (!script.empty()) {
            EXPECT_NE(recording.find("\n" + script + "# The session in the window:\n"),
                      std::string::npos)
                << "the script's steps come first\n"
                << recording;
        }
        for (const char* step :
             {"\npress 1\n", "\nrelease DOWN\n", "\npress 5  # repeat\n",
              "\nshot quorvel-screen-1.png\n", "\nrelease SOFT1\n", "\nclose IExplore\n"}) {
            EXPECT_NE(recording.find(step), std::string::npos) << step << recording;
        }

        std::unique_ptr<quorvel_test::ChildProcess> again =
            quorvel_test::Spawn({QUORVEL_SIM_PATH, "--script", Path("session.txt"), "--transcript",
                                 Path("again.jsonl"), "--state", Path("fresh-state")},
                                moreEnvironment_, dir_.path(), dir_.path() / "again-out.txt",
                                dir_.path() / "again-err.txt");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Wait(kPatience), 0) << ReadAll(dir_.path() / "again-err.txt");
        const std::string session = Transcript();
        const std::string replay = ReadAll(Path("again.jsonl"));
        EXPECT_NE(session.find("\"ended-by\":\"shutdown\""), std::string::npos) << session;
        EXPECT_TRUE(session == replay) << FirstDifference(session, replay) << "\n" << recording;
    }
};

TEST_F(WindowRecordTest, ASessionRunsAgainTheSameFromItsRecording) {
    RecordAndRunAgain("", SIGTERM);
}

// The recording holds the script's steps, and the session's go on from where they ended.
TEST_F(WindowRecordTest, ASessionAfterAScriptRunsAgainTheSameFromItsRecording) {
    RecordAndRunAgain("idle\ntap 5   # before the window\nwait 250\n", SIGINT);
}

// Needs no X server: a recording that cannot be made stops the runner before anything runs,
// the window included.
TEST(WindowRecordFileTest, OneThatCannotBeMadeIsRefusedBeforeAnythingRuns) {
    quorvel_test::ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    for (const char* name : {"no-such-folder/session.txt", "folder"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<quorvel_test::ChildProcess> sim = quorvel_test::Spawn(
            {QUORVEL_SIM_PATH, "--window", "--record", name, "--transcript", "t.jsonl"},
            WindowEnvironment(":65000"), dir.path(), dir.path() / "out.txt",
            dir.path() / "err.txt");
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->Wait(kPatience), 2);
        EXPECT_NE(ReadAll(dir.path() / "err.txt")
                      .find(std::string("cannot write the recording to '") + name + "': "),
                  std::string::npos)
            << ReadAll(dir.path() / "err.txt");
        EXPECT_EQ(ReadAll(dir.path() / "t.jsonl"), "") << "nothing ran";
    }
}

// Needs no X server: a display that is not there stops the runner before anything runs,
// whether SDL is told to use X11 or left to fall back to a driver that shows nothing; an
// earlier recording and transcript of those names are left as they were, and SDL's own words
// (Wayland's about a missing XDG_RUNTIME_DIR) stay out of the message, which names the
// display it tried.
TEST(WindowWithoutDisplayTest, ExitsTwoAndRunsNothing) {
    for (const char* driver : {"SDL_VIDEODRIVER=x11", ""}) {
        SCOPED_TRACE(driver);
        quorvel_test::ScratchDir dir;
        std::ofstream(dir.path() / "session.txt") << "# an earlier session\ntap 5\n";
        std::ofstream(dir.path() / "t.jsonl") << "an earlier transcript\n";
        std::unique_ptr<quorvel_test::ChildProcess> sim = quorvel_test::Spawn(
            {QUORVEL_SIM_PATH, "--window", "--transcript", "t.jsonl", "--record", "session.txt"},
            [&] {
                std::vector<std::string> environment = WindowEnvironment(":65000");
                environment.push_back("XDG_RUNTIME_DIR=");
                if (driver[0] != 0) environment.push_back(driver);
                return environment;
            }(),
            dir.path(), dir.path() / "out.txt", dir.path() / "err.txt");
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->Wait(kPatience), 2);
        const std::string err = ReadAll(dir.path() / "err.txt");
        EXPECT_TRUE(err.starts_with("quorvel-sim: cannot open a window: ")) << err;
        EXPECT_NE(err.find("DISPLAY ':65000'"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(ReadAll(dir.path() / "session.txt"), "# an earlier session\ntap 5\n");
        EXPECT_EQ(ReadAll(dir.path() / "t.jsonl"), "an earlier transcript\n") << "nothing ran";
    }
}

}  // namespace
