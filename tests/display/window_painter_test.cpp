// WindowPainter's geometry, checked on the pixels of the painted window's surface: pictures
// land with their top-left corner at (x, y), text lines with their top edge where asked, and
// nothing carries over from one operation to the next or leaks out of one.
#include "display/window_painter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/gdi/device_font.h"
#include "sim/image/program_resources.h"
#include "support/device_harness.h"
#include "support/pixels.h"

using namespace sim;

namespace quorvel_test {
namespace {

constexpr Rgb kGray = MakeRgb(0x80, 0x80, 0x80);  // the test window's class brush
constexpr int kClientWidth = 176;
constexpr int kClientHeight = 180;
constexpr std::uint16_t kBitmapResource = 500;  // RT_BITMAP, a 20 x 10 pattern
constexpr std::uint16_t kImageResource = 600;   // "GIF", holding picture 113's JPEG
constexpr std::uint16_t kPictureResource = 110;

const Surface kPattern = Pattern(20, 10);

Bytes Resources() {
    return WithEntries(ProgramResources(),
                       {ResEntry(ResourceKey::Number(kResourceTypeBitmap),
                                 ResourceKey::Number(kBitmapResource), Dib(kPattern, 24)),
                        ResEntry(ResourceKey::Name(u"GIF"), ResourceKey::Number(kImageResource),
                                 ProgramPicture(113))});
}

class WindowPainterTest : public ::testing::Test {
  protected:
    using Paint = std::function<void(WindowPainter&)>;

    // Makes a 176 x 180 window, paints it once through a painter running `paint`, and gives
    // its surface. `before` runs in the device first.
    // The painter's instance is the process's module unless one is given.
    Surface PaintOnce(
        const Paint& paint, const std::function<void()>& before = [] {},
        HINSTANCE instance = nullptr) {
        Surface result;
        pid_ = RunInDevice(driver, [&] {
            before();
            HINSTANCE painterInstance = instance != nullptr ? instance : GetModuleHandleW(nullptr);
            SetTestPaint([&](HWND window) {
                WindowPainter painter(window, painterInstance);
                paint(painter);
            });
            HWND window = CreateTestWindow({0, 20, kClientWidth, kClientHeight, GRAY_BRUSH});
            const std::uint32_t self = PidOfWindow(driver, window);
            objectsBefore_ = driver.DrawingObjectCount(self);
            UpdateWindow(window);
            objectsAfter_ = driver.DrawingObjectCount(self);
            result = SurfaceOfWindow(driver, window);
        });
        return result;
    }

    std::vector<std::string> Details(const std::string& function) const {
        std::vector<std::string> details;
        for (const TraceEntry& entry : driver.Trace(pid_, function)) {
            // Drop the leading drawing-context handle, which is the device's business.
            details.push_back(entry.detail.substr(entry.detail.find(", ") + 2));
        }
        return details;
    }

    const TextRenderer& Font() const { return DeviceFont(driver.Profile().fontPixelSize); }

    // The narrow phone, whose work area is the 176 x 180 client area of these windows.
    Driver driver{DriverOptions{"176x220", {}, ProgramWithResources(Resources())}};
    std::uint32_t pid_ = 0;
    std::size_t objectsBefore_ = 0;
    std::size_t objectsAfter_ = 0;
};

HBITMAP LoadPattern() {
    return LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(kBitmapResource));
}

struct PictureCase {
    LONG y;
    LONG x;
};

void PrintTo(const PictureCase& place, std::ostream* out) {
    *out << "y " << place.y << ", x " << place.x;
}

class DrawPictureTest : public WindowPainterTest,
                        public ::testing::WithParamInterface<PictureCase> {};

TEST_P(DrawPictureTest, PutsTheBitmapsTopLeftPixelAtXY) {
    const PictureCase place = GetParam();
    HBITMAP bitmap = nullptr;
    Surface surface =
        PaintOnce([&](WindowPainter& painter) { painter.DrawPicture(place.y, place.x, bitmap); },
                  [&] { bitmap = LoadPattern(); });
    EXPECT_TRUE(PictureAt(surface, kPattern, place.x, place.y, kGray));
    // One copy of a block the size of the client area, from the picture's corner.
    const std::string block =
        std::to_string(place.x) + ", " + std::to_string(place.y) + ", 176, 180, ";
    EXPECT_EQ(Details("BitBlt").at(0).substr(0, block.size()), block);
    EXPECT_TRUE(Details("BitBlt").at(0).ends_with(", 0, 0, 0xcc0020"));
    EXPECT_EQ(objectsAfter_, objectsBefore_);
}

INSTANTIATE_TEST_SUITE_P(Places, DrawPictureTest,
                         ::testing::Values(PictureCase{20, 32}, PictureCase{1, 0},
                                           PictureCase{-3, 170}, PictureCase{175, -15}),
                         [](const auto& info) {
                             return "Y" + std::to_string(info.index) + "_" +
                                    (info.param.y < 0 ? "m" : "") +
                                    std::to_string(std::abs(info.param.y)) + "_X" +
                                    (info.param.x < 0 ? "m" : "") +
                                    std::to_string(std::abs(info.param.x));
                         });

TEST_F(WindowPainterTest, TheCallersBitmapIsStillDrawableAtTheNextPaint) {
    Surface second;
    RunInDevice(driver, [&] {
        HBITMAP bitmap = LoadPattern();
        LONG y = 0;
        SetTestPaint([&](HWND window) {
            WindowPainter painter(window, GetModuleHandleW(nullptr));
            painter.DrawPicture(y, 0, bitmap);
        });
        HWND window = CreateTestWindow({0, 20, kClientWidth, kClientHeight, GRAY_BRUSH});
        UpdateWindow(window);
        y = 50;
        Repaint(window);
        second = SurfaceOfWindow(driver, window);
        EXPECT_EQ(DeleteObject(bitmap), TRUE);  // still the caller's, and valid
    });
    EXPECT_TRUE(PictureAt(second, kPattern, 0, 50, kGray));
}

// The text box: with the device's opaque white text background on the gray window, the
// line's box shows exactly; its top row holds no ink.
TEST_F(WindowPainterTest, DrawCenteredTextCentresTheLineWithItsTopAtTop) {
    const std::u16string text = u"1,3,7,9 - Diagonal 5-Select";
    Surface surface =
        PaintOnce([&](WindowPainter& painter) { painter.DrawCenteredText(text.c_str(), 15, 120); });
    EXPECT_EQ(
        Details("DrawTextW"),
        std::vector<std::string>{"\"1,3,7,9 - Diagonal 5-Select\", -1, {0,120,176,195}, 0x21"});
    const int width = Font().Measure(text).width;
    EXPECT_TRUE(AllOf(surface, {0, 0, kClientWidth, 120}, kGray));
    EXPECT_EQ(SpanOfRow(surface, 120, kGray),
              (Span{(kClientWidth - width) / 2, (kClientWidth - width) / 2 + width}));
    EXPECT_TRUE(AllOf(surface, {0, 120 + Font().LineHeight(), kClientWidth, kClientHeight}, kGray));
}

TEST_F(WindowPainterTest, DrawRightTextEndsTheLineAtTheRightEdge) {
    const std::u16string text = u"Exit";
    Surface surface =
        PaintOnce([&](WindowPainter& painter) { painter.DrawRightText(text.c_str(), 0, 30); });
    EXPECT_EQ(Details("DrawTextW"), std::vector<std::string>{"\"Exit\", -1, {0,30,176,180}, 0x22"});
    const int width = Font().Measure(text).width;
    EXPECT_TRUE(AllOf(surface, {0, 0, kClientWidth, 30}, kGray));
    EXPECT_EQ(SpanOfRow(surface, 30, kGray), (Span{kClientWidth - width, kClientWidth}));
}

TEST_F(WindowPainterTest, OffsetsDoNotCarryOverFromOneLineToTheNext) {
    Surface surface = PaintOnce([&](WindowPainter& painter) {
        painter.DrawCenteredText(u"first", 15, 120);
        painter.DrawCenteredText(u"second", 15, 170);
    });
    EXPECT_EQ(Details("DrawTextW"),
              (std::vector<std::string>{"\"first\", -1, {0,120,176,195}, 0x21",
                                        "\"second\", -1, {0,170,176,195}, 0x21"}));
    const int lineHeight = Font().LineHeight();
    ASSERT_LT(120 + lineHeight, 170);
    EXPECT_TRUE(AllOf(surface, {0, 120 + lineHeight, kClientWidth, 170}, kGray));
    const int width = Font().Measure(u"second").width;
    EXPECT_EQ(SpanOfRow(surface, 170, kGray),
              (Span{(kClientWidth - width) / 2, (kClientWidth - width) / 2 + width}));
}

// The operations that load their picture themselves draw it where asked and release it.
struct LoadingCase {
    std::string name;
    std::function<void(WindowPainter&)> paint;
    std::function<Surface()> picture;
    int x;
    int y;
};

void PrintTo(const LoadingCase& loading, std::ostream* out) {
    *out << loading.name;
}

class LoadingOperationTest : public WindowPainterTest,
                             public ::testing::WithParamInterface<LoadingCase> {};

TEST_P(LoadingOperationTest, DrawsThePictureAtXYAndReleasesWhatItLoaded) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\Pictures\\promo.jpg", ProgramPicture(111)));
    Surface surface = PaintOnce(GetParam().paint);
    EXPECT_TRUE(PictureAt(surface, GetParam().picture(), GetParam().x, GetParam().y, kGray));
    EXPECT_EQ(objectsAfter_, objectsBefore_) << "a bitmap or a drawing context was left over";
    EXPECT_EQ(driver.CallCount(pid_, "DeleteObject"), 1u);
    EXPECT_EQ(driver.CallCount(pid_, "DeleteDC"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LoadingOperationTest,
    ::testing::Values(
        LoadingCase{"DrawPictureFile",
                    [](WindowPainter& p) { p.DrawPictureFile(u"\\Pictures\\promo.jpg", 30, 8); },
                    [] { return DecodedProgramPicture(111); }, 8, 30},
        LoadingCase{"DrawBitmapResource",
                    [](WindowPainter& p) { p.DrawBitmapResource(kBitmapResource, 5, 40); },
                    [] { return kPattern; }, 40, 5},
        LoadingCase{"DrawImageResource",
                    [](WindowPainter& p) { p.DrawImageResource(12, 3, kImageResource); },
                    [] { return DecodedProgramPicture(113); }, 3, 12},
        LoadingCase{"DrawJpgResource",
                    [](WindowPainter& p) { p.DrawJpgResource(kPictureResource); },
                    [] { return DecodedProgramPicture(kPictureResource); }, 15, 15}),
    [](const auto& info) { return info.param.name; });

// Bitmap and image resources come through the painter's instance; the JPG resource, as the
// picture store's, from the process's own module.
TEST_F(WindowPainterTest, ResourcesComeThroughTheInstanceAndTheJpgFromTheProcesssModule) {
    // No module at all: what goes through it fails to load, and the trace shows where it went.
    const auto other = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5a5a0000});
    PaintOnce(
        [](WindowPainter& p) {
            p.DrawBitmapResource(kBitmapResource, 5, 40);
            p.DrawImageResource(12, 3, kImageResource);
            p.DrawJpgResource(kPictureResource);
        },
        [] {}, other);
    auto all = [&](const char* function) {
        std::vector<std::string> details;
        for (const TraceEntry& entry : driver.Trace(pid_, function))
            details.push_back(entry.detail);
        return details;
    };
    EXPECT_EQ(all("LoadBitmapW"),
              std::vector<std::string>{"0x5a5a0000, #" + std::to_string(kBitmapResource)});
    EXPECT_EQ(all("SHLoadImageResource"),
              std::vector<std::string>{"0x5a5a0000, " + std::to_string(kImageResource)});
    EXPECT_EQ(
        all("FindResourceW"),
        std::vector<std::string>{"0x10000, #" + std::to_string(kPictureResource) + ", \"JPG\""});
}

TEST_F(WindowPainterTest, DrawJpgResourceLeavesTheTemporaryFile) {
    PaintOnce([](WindowPainter& painter) { painter.DrawJpgResource(kPictureResource); });
    EXPECT_EQ(driver.ReadDeviceFile("\\pic.jpg"), ProgramPicture(kPictureResource));
}

// A temporary file that cannot be written is not decoded (it may hold an older picture): no
// picture is loaded, and the memory context's own 1 x 1 bitmap gives its one black pixel.
TEST_F(WindowPainterTest, AJpgResourceWhoseFileCannotBeWrittenIsNotLoaded) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\pic.jpg", ProgramPicture(111)));
    driver.InjectFault(FaultSpec{"fopen", 0, 0, -1, 0});
    Surface surface =
        PaintOnce([](WindowPainter& painter) { painter.DrawJpgResource(kPictureResource); });
    EXPECT_EQ(driver.CallCount(pid_, "SHLoadImageFile"), 0u);
    Surface expected(kClientWidth, 100, kGray);
    expected.SetPixel(15, 15, kBlack);
    Surface top(kClientWidth, 100);
    Blit(top, 0, 0, kClientWidth, 100, surface, 0, 0);
    EXPECT_TRUE(PictureAt(top, expected, 0, 0, kGray));
    EXPECT_EQ(objectsAfter_, objectsBefore_);
}

// Nothing is checked, so a picture that failed to load still gets its copy: from the memory
// context's own 1 x 1 bitmap, whose one black pixel lands at (x, y). Nothing else is drawn.
TEST_F(WindowPainterTest, AFailedLoadDrawsNoPictureAndTheNextOperationStillDraws) {
    Surface surface = PaintOnce([](WindowPainter& painter) {
        painter.DrawPictureFile(u"\\missing.jpg", 0, 0);
        painter.DrawBitmapResource(kBitmapResource + 1, 10, 5);
        painter.DrawPicture(40, 20, nullptr);
        painter.DrawCenteredText(u"still here", 0, 100);
    });
    Surface expected(kClientWidth, 100, kGray);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 10}, std::pair{20, 40}}) {
        expected.SetPixel(x, y, kBlack);
    }
    Surface top(kClientWidth, 100);
    Blit(top, 0, 0, kClientWidth, 100, surface, 0, 0);
    EXPECT_TRUE(PictureAt(top, expected, 0, 0, kGray));
    EXPECT_NE(SpanOfRow(surface, 100, kGray), Span{});
    EXPECT_EQ(objectsAfter_, objectsBefore_);
}

TEST_F(WindowPainterTest, RefreshRepaintsTheWholeWindowAtOnce) {
    int paintsAfterRefresh = 0;
    int paintsBefore = 0;
    std::uint32_t pid = RunInDevice(driver, [&] {
        HWND window = CreateTestWindow({0, 20, kClientWidth, kClientHeight, GRAY_BRUSH});
        UpdateWindow(window);
        paintsBefore = TestPaintCount();
        {
            WindowPainter painter(window, GetModuleHandleW(nullptr));
            painter.Refresh();
            paintsAfterRefresh = TestPaintCount();
        }
    });
    EXPECT_EQ(paintsAfterRefresh, paintsBefore + 1);
    std::vector<TraceEntry> invalidations = driver.Trace(pid, "InvalidateRect");
    ASSERT_EQ(invalidations.size(), 1u);
    EXPECT_EQ(invalidations[0].detail.substr(invalidations[0].detail.find(", ")), ", NULL, 1");
}

}  // namespace
}  // namespace quorvel_test
