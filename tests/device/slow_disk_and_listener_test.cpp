// Nothing slow runs under the device lock: a registry save that waits for its disk and an event
// listener that takes its time each hold up only themselves, while keys go on reaching a
// window and other threads' platform calls go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/registry/registry_store.h"
#include "sim/text/event_names.h"
#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::RegisterTestClass;
using sim::kRootCurrentUser;

// Were something slow to run under the device lock, every driver call would wait for it
// forever: this ends the test with a message instead, once its patience is gone.
class Watchdog {
  public:
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (!changed_.wait_for(lock, 3 * kPatience, [this] { return done_; })) {
                  std::fprintf(stderr, "the device stayed stuck behind a slow save or listener\n");
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

class SlowDiskAndListenerTest : public quorvel_test::DeviceTest {
  protected:
    Watchdog watchdog_;  // for the test body; the device shuts down after it
};

std::atomic<int> keyDowns = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) ++keyDowns;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A process whose window takes the keys, and pumps its messages until the device shuts down.
void StartKeyReceiver(sim::Driver& device) {
    device.StartInProgram([] {
        RegisterTestClass(u"Receiver", CountingProc);
        HWND window = CreateWindowExW(0, u"Receiver", u"Receiver", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window, SW_SHOW);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
        return 0;
    });
    ASSERT_TRUE(device.WaitUntil(
        [&] {
            const std::optional<sim::WindowInfo> front = device.Foreground();
            return front && front->className == "Receiver";
        },
        kPatience));
}

// Taps three digits and waits until the receiver has had their presses.
bool KeysGetThrough(sim::Driver& device) {
    const int before = keyDowns;
    for (std::uint8_t vk : {'1', '2', '3'}) device.Tap(vk);
    return device.WaitUntil([&] { return keyDowns == before + 3; }, kPatience);
}

TEST_F(SlowDiskAndListenerTest, KeysGoOnWhileARegistrySaveWaitsForItsDisk) {
    // More than a pipe holds, so that the save below waits in the middle of its write.
    const std::vector<std::uint8_t> block(sim::kMaxRegistryDataSize, 0x5A);
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(device_.SetRegistryValue(kRootCurrentUser, u"Bulk",
                                             u"v" + quorvel_test::Wide(std::to_string(i)),
                                             REG_BINARY, block));
    }
    StartKeyReceiver(device_);
    // The save's new file is a pipe that nobody empties: a disk that does not answer.
    const std::filesystem::path pending =
        state_.path() / (std::string(sim::RegistryStore::kFileName) + ".new");
    ASSERT_EQ(::mkfifo(pending.c_str(), 0600), 0);
    const int disk = ::open(pending.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(disk, 0);

    std::atomic<LONG> written = -1;
    const std::uint32_t writer = device_.StartInProgram([&] {
        const DWORD one = 1;
        written = RegSetValueExW(HKEY_CURRENT_USER, u"Slow", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&one), sizeof one);
        return 0;
    });
    // The device runs while the driver waits: the save begins, and once its disk has kept it
    // waiting a while the device's processor goes on without it.
    const bool saving = device_.WaitUntil(
        [&] {
            pollfd started{disk, POLLIN, 0};
            return ::poll(&started, 1, 0) == 1;
        },
        kPatience);
    EXPECT_TRUE(saving) << "the save never began";
    if (saving) {
        EXPECT_TRUE(KeysGetThrough(device_)) << "the keys waited for the save";
        std::atomic<LONG> read = -1;
        quorvel_test::RunOnDevice(device_, [&] {
            read =
                RegQueryValueExW(HKEY_CURRENT_USER, u"Missing", nullptr, nullptr, nullptr, nullptr);
            return 0;
        });
        EXPECT_EQ(read, ERROR_FILE_NOT_FOUND) << "another process's registry read went on";
        EXPECT_EQ(written, -1) << "the write returned before its save was done";
    }

    // The disk answers at last; a pipe cannot be flushed, so that save fails.
    ::fcntl(disk, F_SETFL, 0);
    char sink[4096];
    while (::read(disk, sink, sizeof sink) > 0) {
    }
    ::close(disk);
    ASSERT_TRUE(device_.WaitForExit(writer, kPatience));
    EXPECT_EQ(written, 1016) << "ERROR_REGISTRY_IO_FAILED";
    EXPECT_FALSE(device_.GetRegistryValue(kRootCurrentUser, u"", u"Slow"));
    ASSERT_TRUE(device_.SetRegistryValue(kRootCurrentUser, u"", u"Later", REG_BINARY, {}));
    std::unique_ptr<sim::RegistryStore> saved = sim::RegistryStore::Open(state_.path(), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->GetValue(sim::RegistryStore::RootKey(kRootCurrentUser), u"", u"Later"));
}

// What a listener heard; it outlives the test's body, since the device goes on delivering
// until it shuts down.
struct Hearing {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    std::vector<std::string> heard;

    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST_F(SlowDiskAndListenerTest, KeysGoOnWhileAListenerTakesItsTimeAndItHearsEverythingInOrder) {
    auto hearing = std::make_shared<Hearing>();
    // Let go however the test ends, before the device waits for its listeners at shutdown.
    struct ReleaseAtEnd {
        std::shared_ptr<Hearing> hearing;
        ~ReleaseAtEnd() { hearing->Release(); }
    } releaseAtEnd{hearing};
    device_.OnEvent([hearing](const sim::DeviceEvent& event) {
        std::unique_lock lock(hearing->mutex);
        hearing->heard.push_back(event.ToJsonLine());
        if (event.event != sim::events::kWindowCreate || hearing->released) return;
        hearing->holding = true;
        hearing->changed.notify_all();
        hearing->changed.wait(lock, [&] { return hearing->released; });
    });

    StartKeyReceiver(device_);
    {
        std::unique_lock lock(hearing->mutex);
        ASSERT_TRUE(hearing->changed.wait_for(lock, kPatience, [&] { return hearing->holding; }))
            << "the receiver's window was never heard of";
    }
    EXPECT_TRUE(KeysGetThrough(device_)) << "the keys waited for the listener";
    const DWORD one = 1;
    EXPECT_EQ(quorvel_test::RunOnDevice(device_,
                                        [&] {
                                            return static_cast<int>(RegSetValueExW(
                                                HKEY_CURRENT_USER, u"Heard", 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&one), 4));
                                        }),
              ERROR_SUCCESS)
        << "another process's platform calls went on";

    hearing->Release();
    const std::vector<sim::DeviceEvent> events = device_.Events();
    device_.WaitForListeners();
    std::lock_guard lock(hearing->mutex);
    ASSERT_GE(hearing->heard.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(hearing->heard[i], events[i].ToJsonLine()) << "event " << i;
    }
}

}  // namespace
