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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/device/profile.h"
#include "tools/quorvel_sim/window/face_layout.h"
#include "tools/quorvel_sim/window/phone_session.h"
#include "tools/quorvel_sim/window/phone_window.h"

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

// How long the loop sleeps at most before it looks at the page's queue again.
constexpr std::chrono::milliseconds kQueueLook{4};

void SetTitle(const std::string& title) {
    const std::size_t n = std::min(title.size(), sizeof frame.title - 1);
    std::copy_n(title.data(), n, frame.title);
    frame.title[n] = '\0';
    ++frame.titleSequence;
}

// Into the buffer the page is not reading.
void PutFrame(const sim::Surface& out) {
    const std::uint32_t next = frame.sequence.load() + 1;
    std::vector<std::uint32_t>& buffer = frame.buffers[next & 1];
    buffer.assign(out.Pixels().begin(), out.Pixels().end());
    frame.pixels[next & 1] = buffer.data();
    frame.width = out.Width();
    frame.height = out.Height();
    frame.sequence = next;
}

class PageLoop {
  public:
    PageLoop(sim::Driver& device, std::uint32_t program, int scale, SessionRecording* recording)
        : session_(device, program, scale, recording) {}

    bool Run() {
        SetTitle(session_.Title());
        session_.Start();
        PublishKeys(session_.Face());
        frame.open = true;
        while (!quit_ && session_.Going()) {
            session_.RunToWallClock();
            while (std::optional<PageEvent> event = TakeEvent()) Handle(*event);
            const PhoneSession::Clock::time_point wake = session_.AfterEvents();
            if (std::optional<std::string> title = session_.TakeTitle()) SetTitle(*title);
            if (const sim::Surface* out = session_.TakeFrame()) PutFrame(*out);
            std::this_thread::sleep_until(std::min(wake, PhoneSession::Clock::now() + kQueueLook));
        }
        frame.open = false;
        session_.End();
        return true;
    }

  private:
    void Handle(const PageEvent& event) {
        switch (event.type) {
            case kMouseDown:
                session_.MouseDown(event.a, event.b);
                break;
            case kMouseUp:
                session_.MouseUp();
                break;
            case kKeyDown:
                // The page sends the phone's keys: each is its own source.
                session_.KeyDown(event.a, static_cast<std::uint8_t>(event.a));
                break;
            case kKeyUp:
                session_.KeyUp(event.a);
                break;
            case kKeyboardLost:
                session_.KeyboardLost();
                break;
            case kScreenshot:
                session_.SaveScreenshot();
                break;
            case kClose:
                quit_ = true;
                break;
            case kScale:
                if (event.a == 1 || event.a == 2) {
                    session_.Rescale(event.a);
                    PublishKeys(session_.Face());
                }
                break;
            default:
                break;
        }
    }

    PhoneSession session_;
    bool quit_ = false;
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
