// JPEG files as the device loads them: each input is written to the device's file system and
// loaded with SHLoadImageFile by a device process, which then releases the bitmap.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "platform.h"
#include "sim/driver/driver.h"

namespace {

// The smallest resource file: its leading empty entry.
const std::uint8_t kEmptyResources[32] = {0,    0,    0, 0, 0x20, 0,    0, 0,
                                          0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

// Hands each input to the loading process, and its answer back. The device runs only while
// the driver waits on it: the process looks for a new input each time it gets the processor.
struct Loader {
    std::atomic<std::uint64_t> asked = 0, answered = 0;
};
Loader loader;

int LoadImagesForever() {
    std::uint64_t done = 0;
    for (;;) {
        while (loader.asked == done) Sleep(1);
        HBITMAP bitmap = SHLoadImageFile(TEXT("\\fuzz.jpg"));
        bool deleted = bitmap == nullptr || DeleteObject(bitmap);
        FUZZ_CHECK(deleted);
        loader.answered = ++done;
    }
}

int NoProgram(HINSTANCE, HINSTANCE, LPWSTR, int) {
    return 0;
}

struct Device {
    std::filesystem::path state;
    sim::Driver* driver = nullptr;
    std::uint32_t pid = 0;
};

// Booted at the first input; never destroyed, as its threads run until the fuzzer exits.
Device& TheDevice() {
    static Device* device = [] {
        auto* made = new Device;
        made->state = FuzzScratchDir();
        made->driver = new sim::Driver(sim::DriverOptions{
            "qvga", made->state, sim::ProgramImage{"\\fuzz.exe", &NoProgram, kEmptyResources, {}}});
        made->pid = made->driver->StartInProgram(LoadImagesForever);
        return made;
    }();
    return *device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Device& device = TheDevice();
    FUZZ_CHECK(
        device.driver->WriteDeviceFile("\\fuzz.jpg", std::vector<std::uint8_t>(data, data + size)));
    const std::size_t objects = device.driver->DrawingObjectCount(device.pid);
    const std::uint64_t ask = ++loader.asked;
    FUZZ_CHECK(
        device.driver->WaitUntil([&] { return loader.answered == ask; }, std::chrono::hours(1)));
    // Whatever the file held, the bitmap (if any) was released and nothing else was kept.
    FUZZ_CHECK(device.driver->DrawingObjectCount(device.pid) == objects);
    return 0;
}
