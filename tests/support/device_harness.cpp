#include "support/device_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "sim/image/quorvel_program.h"

using namespace sim;

namespace quorvel_test {

namespace {

std::function<void(HWND)>& PaintHandler() {
    static std::function<void(HWND)> handler;
    return handler;
}

std::atomic<int> paintCount{0};

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    ++paintCount;
    if (PaintHandler()) {
        PaintHandler()(window);
    } else {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
    }
    return 0;
}

std::u16string ClassName(int brush) {
    return brush < 0 ? u"TestWindowNoBrush" : u"TestWindow" + std::u16string(1, u'0' + brush);
}

}  // namespace

ProgramImage ProgramWithResources(Bytes resources) {
    // The device keeps a view of the image for the whole run.
    static std::vector<std::unique_ptr<Bytes>> kept;
    kept.push_back(std::make_unique<Bytes>(std::move(resources)));
    ProgramImage image = QuorvelProgram();
    image.resources = *kept.back();
    return image;
}

std::uint32_t RunInDevice(Driver& driver, const std::function<void()>& body,
                          std::chrono::milliseconds timeout) {
    std::uint32_t pid = driver.StartInProgram([body] {
        body();
        return 0;
    });
    EXPECT_TRUE(driver.WaitForExit(pid, timeout)) << "the test body did not end in time";
    return pid;
}

HWND CreateTestWindow(const TestWindowOptions& options) {
    const std::u16string name = ClassName(options.brush);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground =
        options.brush < 0 ? nullptr : static_cast<HBRUSH>(GetStockObject(options.brush));
    windowClass.lpszClassName = name.c_str();
    RegisterClassW(&windowClass);  // once per process; later calls find it registered
    const DWORD style = options.style | (options.parent != nullptr ? WS_CHILD : 0);
    return CreateWindowExW(0, name.c_str(), u"Test", style, options.x, options.y, options.width,
                           options.height, options.parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

std::uint32_t StartTestWindowProcess(Driver& driver) {
    return driver.StartInProgram([] {
        CreateTestWindow({});
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
        return 0;
    });
}

void SetTestPaint(std::function<void(HWND)> paint) {
    PaintHandler() = std::move(paint);
}

int TestPaintCount() {
    return paintCount.load();
}

void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

std::uint32_t PidOfWindow(const Driver& driver, HWND window) {
    for (const WindowInfo& info : driver.Windows()) {
        if (info.hwnd == reinterpret_cast<std::uintptr_t>(window)) return info.pid;
    }
    return 0;
}

Surface SurfaceOfWindow(const Driver& driver, HWND window) {
    return driver.WindowSurface(reinterpret_cast<std::uintptr_t>(window)).value_or(Surface());
}

}  // namespace quorvel_test
