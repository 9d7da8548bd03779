// Running test code inside the simulated device, and windows for it to paint.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "sim/driver/driver.h"
#include "sim/platform/device_platform.h"
#include "support/res_image.h"

namespace quorvel_test {

using sim::Driver;
using sim::ProgramImage;
using sim::Surface;

// A device image of the program's entry with `resources` (kept for the whole run) instead of
// the program's own.
ProgramImage ProgramWithResources(Bytes resources);

// Runs `body` as the main thread of a new process of the driver's program image, and
// waits until it has ended (a test failure when it does not end in time). Gives the pid.
std::uint32_t RunInDevice(Driver& driver, const std::function<void()>& body,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A test window, created by the calling device thread: top-level, or a child of `parent`.
// `brush` is the GetStockObject index of its class background, or -1 for a class without
// one.
struct TestWindowOptions {
    int x = 0;
    int y = 0;
    int width = 176;
    int height = 180;
    int brush = GRAY_BRUSH;
    HWND parent = nullptr;
    DWORD style = WS_VISIBLE;  // WS_CHILD goes with a parent
};
HWND CreateTestWindow(const TestWindowOptions& options);

// A process of the driver's program image whose test window comes to the front, serving its
// messages until the device shuts down. Gives its pid.
std::uint32_t StartTestWindowProcess(Driver& driver);

// What the test windows do on WM_PAINT; without a handler they paint nothing (but still
// begin and end the paint).
void SetTestPaint(std::function<void(HWND)> paint);
// WM_PAINT messages the test windows have handled.
int TestPaintCount();
// Makes the window invalid, with its background to be erased, and paints it at once.
void Repaint(HWND window);

// The process that owns the window (0 when there is no such window).
std::uint32_t PidOfWindow(const Driver& driver, HWND window);

// A window's surface, as the driver shows it (empty when there is no such window).
Surface SurfaceOfWindow(const Driver& driver, HWND window);

}  // namespace quorvel_test
