// quorvel-sim --window in a web page: the phone drawn as the window draws it (its face, keys
// and the device's screen), into a frame the page copies to a canvas, and the page's mouse and
// keyboard as the window's. SDL cannot draw from the worker the runner runs in, so the page
// and this loop meet in shared memory only: events come in through a queue the page fills,
// frames go out through two buffers the page reads. The device runs as in the window, kept
// to the wall clock a frame at a time, so a session in the page records and replays as one
// in the window does.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/device/profile.h"
#include "tools/quorvel_sim/script.h"
#include "tools/quorvel_sim/window/face_layout.h"
#include "tools/quorvel_sim/window/face_painter.h"
#include "tools/quorvel_sim/window/held_keys.h"
#include "tools/quorvel_sim/window/key_hit.h"
#include "tools/quorvel_sim/window/phone_window.h"
#include "tools/quorvel_sim/window/program_watch.h"
#include "tools/quorvel_sim/window/shot_names.h"
#include "tools/quorvel_sim/window/window_title.h"

namespace {

// What the page sends. Keys come as the phone's virtual keys: the page maps the keyboard.
enum PageEventType : std::int32_t {
    kMouseDown = 1,  // a, b: the frame's pixel
    kMouseUp = 2,
    kKeyDown = 3,  // a: the phone's virtual key
    kKeyUp = 4,
    kScreenshot = 5,
    kClose = 6,
    kScale = 7,  // a: 1 or 2
    kKeyboardLost = 8,
};

struct PageEvent {
    std::int32_t type = 0, a = 0, b = 0;
};

// One writer (the page's thread), one reader (the loop): a ring of slots and two counters.
constexpr std::uint32_t kQueueSlots = 256;
std::array<PageEvent, kQueueSlots> queue;
std::atomic<std::uint32_t> queueWritten{0};
std::atomic<std::uint32_t> queueRead{0};

// What the page reads: the latest frame (0x00RRGGBB words), and the title's text.
struct Frame {
    std::atomic<std::uint32_t> sequence{0};  // odd buffer index in its low bit, 0: none yet
    std::atomic<std::int32_t> width{0};
    std::atomic<std::int32_t> height{0};
    std::array<std::vector<std::uint32_t>, 2> buffers;
    std::array<std::uint32_t*, 2> pixels{};
    char title[256] = {};
    std::atomic<std::uint32_t> titleSequence{0};
    std::atomic<bool> open{false};
};
Frame frame;

// Where each key's centre is on the frame, (x << 16) | y by virtual key, -1 for none: for the
// page's check, which presses keys by mouse.
std::array<std::atomic<std::int32_t>, 256> keyCentres;

void PublishKeys(const runner::window::FaceLayout& face) {
    for (auto& centre : keyCentres) centre = -1;
    for (const runner::window::FaceKey& key : face.keys) {
        const runner::window::FaceRect& r = key.bounds;
        int x = r.x + r.width / 2, y = r.y + r.height / 2;
        const runner::window::Dpad& dpad = face.dpad;
        const int arm = (dpad.outerRadius + dpad.innerRadius) / 2;
        switch (key.shape) {
            case runner::window::KeyShape::DpadCentre:
                x = dpad.centreX, y = dpad.centreY;
                break;
            case runner::window::KeyShape::DpadUp:
                x = dpad.centreX, y = dpad.centreY - arm;
                break;
            case runner::window::KeyShape::DpadDown:
                x = dpad.centreX, y = dpad.centreY + arm;
                break;
            case runner::window::KeyShape::DpadLeft:
                x = dpad.centreX - arm, y = dpad.centreY;
                break;
            case runner::window::KeyShape::DpadRight:
                x = dpad.centreX + arm, y = dpad.centreY;
                break;
            case runner::window::KeyShape::Rounded:
                break;
        }
        keyCentres[key.vk] = (x << 16) | y;
    }
}

std::optional<PageEvent> TakeEvent() {
    const std::uint32_t read = queueRead.load(std::memory_order_relaxed);
    if (read == queueWritten.load(std::memory_order_acquire)) return std::nullopt;
    const PageEvent event = queue[read % kQueueSlots];
    queueRead.store(read + 1, std::memory_order_release);
    return event;
}

}  // namespace

// The page's side, called on its own thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE int quorvel_page_event(int type, int a, int b) {
    const std::uint32_t written = queueWritten.load(std::memory_order_relaxed);
    if (written - queueRead.load(std::memory_order_acquire) >= kQueueSlots) return 0;
    queue[written % kQueueSlots] = PageEvent{type, a, b};
    queueWritten.store(written + 1, std::memory_order_release);
    return 1;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t quorvel_page_frame_sequence() {
    return frame.sequence.load();
}
EMSCRIPTEN_KEEPALIVE int quorvel_page_frame_width() {
    return frame.width.load();
}
EMSCRIPTEN_KEEPALIVE int quorvel_page_frame_height() {
    return frame.height.load();
}
EMSCRIPTEN_KEEPALIVE std::uint32_t* quorvel_page_frame_pixels() {
    return frame.pixels[frame.sequence.load() & 1];
}
EMSCRIPTEN_KEEPALIVE const char* quorvel_page_title() {
    return frame.title;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t quorvel_page_title_sequence() {
    return frame.titleSequence.load();
}
EMSCRIPTEN_KEEPALIVE int quorvel_page_window_open() {
    return frame.open.load() ? 1 : 0;
}
// (width << 16) | height of the device's profile of that name, 0 when the device has none:
// the page offers the profiles the device has.
EMSCRIPTEN_KEEPALIVE int quorvel_page_profile(const char* name) {
    const std::optional<sim::DeviceProfile> profile = sim::DeviceProfile::Named(name);
    return profile ? (profile->width << 16) | profile->height : 0;
}

EMSCRIPTEN_KEEPALIVE int quorvel_page_key_centre(int vk) {
    return vk >= 0 && vk < 256 ? keyCentres[vk].load() : -1;
}

}  // extern "C"

namespace runner::window {

namespace {

using Clock = HeldKeys::Clock;
constexpr std::chrono::milliseconds kFrameInterval{33};
// How long the loop sleeps at most before it looks at the page's queue again.
constexpr std::chrono::milliseconds kQueueLook{4};

std::u16string CaptionOf(const sim::DeviceProfile& profile) {
    const std::string size = std::to_string(profile.width) + "x" + std::to_string(profile.height);
    const std::string text = profile.name == size ? size : profile.name + "  " + size;
    return std::u16string(text.begin(), text.end());
}

class PageLoop {
  public:
    PageLoop(sim::Driver& device, std::uint32_t program, int scale, SessionRecording* recording)
        : device_(device),
          recording_(recording),
          face_(LayoutFace(device.Profile().width, device.Profile().height, scale)),
          watch_(device, program) {}

    bool Run() {
        SetTitle(WindowTitle(watch_.Read()));
        device_.SetPace(sim::Pace::Fast);
        wallStart_ = Clock::now();
        deviceStart_ = device_.Now();
        PublishKeys(face_);
        frame.open = true;
        Clock::time_point nextFrame = wallStart_;
        while (!quit_ && !(recording_ != nullptr && recording_->Failed())) {
            RunToWallClock();
            while (std::optional<PageEvent> event = TakeEvent()) Handle(*event);
            const Clock::time_point now = Clock::now();
            if (std::optional<std::uint8_t> vk = held_.TakeRepeat(now)) Press(*vk, true);
            if (now >= nextFrame) {
                Refresh();
                nextFrame = now + kFrameInterval;
            }
            Draw();
            Clock::time_point wake = std::min(nextFrame, Clock::now() + kQueueLook);
            if (std::optional<Clock::time_point> repeat = held_.NextRepeat()) {
                wake = std::min(wake, *repeat);
            }
            std::this_thread::sleep_until(wake);
        }
        frame.open = false;
        for (std::uint8_t vk : held_.LetGoAll()) Release(vk);
        if (recording_ != nullptr) recording_->End();
        return true;
    }

  private:
    void RunToWallClock() {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - wallStart_);
        const std::int64_t due = std::int64_t{deviceStart_} + elapsed.count() - 1;
        const std::int64_t behind = due - std::int64_t{device_.Now()};
        if (behind <= 0) return;
        const auto ms = static_cast<std::uint32_t>(std::min<std::int64_t>(behind, kLongestWaitMs));
        const bool idle =
            recording_ != nullptr && recording_->Joins() && device_.WaitIdle(sim::Milliseconds(0));
        device_.Run(sim::Milliseconds(ms));
        if (recording_ != nullptr) recording_->Ran(ms, idle);
    }

    void Handle(const PageEvent& event) {
        switch (event.type) {
            case kMouseDown:
                if (!mouseKey_) {
                    if (const FaceKey* key = KeyAtPixel(face_, event.a, event.b)) {
                        mouseKey_ = key->vk;
                        Hold(key->vk);
                    }
                }
                break;
            case kMouseUp:
                if (mouseKey_) {
                    LetGo(*mouseKey_);
                    mouseKey_.reset();
                }
                break;
            case kKeyDown:
                if (!keyboardKeys_.contains(event.a)) {
                    keyboardKeys_.insert(event.a);
                    Hold(static_cast<std::uint8_t>(event.a));
                }
                break;
            case kKeyUp:
                if (keyboardKeys_.erase(event.a) != 0) LetGo(static_cast<std::uint8_t>(event.a));
                break;
            case kKeyboardLost:
                for (int vk : keyboardKeys_) LetGo(static_cast<std::uint8_t>(vk));
                keyboardKeys_.clear();
                break;
            case kScreenshot:
                SaveScreenshot();
                break;
            case kClose:
                quit_ = true;
                break;
            case kScale:
                if (event.a == 1 || event.a == 2) {
                    face_ = LayoutFace(device_.Profile().width, device_.Profile().height, event.a);
                    PublishKeys(face_);
                    paintedHeld_.reset();
                }
                break;
            default:
                break;
        }
    }

    void Hold(std::uint8_t vk) {
        const FaceKey* key = KeyOf(face_, vk);
        if (held_.Hold(vk, key != nullptr && key->repeats, Clock::now())) Press(vk, false);
    }
    void LetGo(std::uint8_t vk) {
        if (held_.LetGo(vk)) Release(vk);
    }
    void Press(std::uint8_t vk, bool repeat) {
        device_.Press(vk);
        if (recording_ != nullptr) recording_->Pressed(vk, repeat);
    }
    void Release(std::uint8_t vk) {
        device_.Release(vk);
        if (recording_ != nullptr) recording_->Released(vk);
    }

    void SaveScreenshot() {
        const std::filesystem::path path = NextShotPath({});
        std::string why;
        if (device_.SaveScreenshot(path, &why)) {
            if (recording_ != nullptr) recording_->Shot(path.string());
            // The page takes the file by this line.
            std::cerr << "quorvel-sim: screenshot " << path.string() << "\n";
        } else {
            std::cerr << "quorvel-sim: no screenshot: "
                      << (why.empty() ? "cannot write " + path.string() : why) << "\n";
        }
    }

    void Refresh() {
        sim::Surface screen = device_.Screenshot();
        if (screen != screen_) {
            screen_ = std::move(screen);
            dirty_ = true;
        }
        ProgramState state = watch_.Read();
        if (state != state_) {
            SetTitle(WindowTitle(state));
            state_ = std::move(state);
        }
    }

    void Draw() {
        std::vector<std::uint8_t> held = held_.Held();
        if (held != paintedHeld_) {
            faceImage_ = PaintFace(face_, held, CaptionOf(device_.Profile()));
            paintedHeld_ = std::move(held);
            dirty_ = true;
        }
        if (!dirty_) return;
        sim::Surface out = faceImage_;
        PutScreen(out, face_, screen_);
        // Into the buffer the page is not reading.
        const std::uint32_t next = frame.sequence.load() + 1;
        std::vector<std::uint32_t>& buffer = frame.buffers[next & 1];
        buffer.assign(out.Pixels().begin(), out.Pixels().end());
        frame.pixels[next & 1] = buffer.data();
        frame.width = out.Width();
        frame.height = out.Height();
        frame.sequence = next;
        dirty_ = false;
    }

    void SetTitle(const std::string& title) {
        const std::size_t n = std::min(title.size(), sizeof frame.title - 1);
        std::copy_n(title.data(), n, frame.title);
        frame.title[n] = '\0';
        ++frame.titleSequence;
    }

    sim::Driver& device_;
    SessionRecording* recording_;
    Clock::time_point wallStart_{};
    std::uint32_t deviceStart_ = 0;
    FaceLayout face_;
    ProgramWatch watch_;
    HeldKeys held_;
    std::optional<std::uint8_t> mouseKey_;
    std::set<int> keyboardKeys_;
    bool quit_ = false;
    sim::Surface screen_;
    std::optional<ProgramState> state_;
    std::optional<std::vector<std::uint8_t>> paintedHeld_;
    sim::Surface faceImage_;
    bool dirty_ = true;
};

}  // namespace

PhoneWindow::~PhoneWindow() = default;

bool PhoneWindow::Connect(std::string*) {
    connected_ = true;
    return true;
}

bool PhoneWindow::Run(sim::Driver& device, std::uint32_t program, int scale,
                      SessionRecording* recording, std::string* error) {
    if (!connected_) {
        *error = "the page is not connected";
        return false;
    }
    PageLoop loop(device, program, scale == 0 ? 2 : scale, recording);
    return loop.Run();
}

}  // namespace runner::window
