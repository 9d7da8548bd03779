// The device's drawing objects, Wine-style: what SelectObject answers, which deletions
// succeed, the stock objects, and objects going with their process.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "sim/driver/driver.h"
#include "support/device_harness.h"
#include "support/device_resources.h"

using namespace sim;

namespace quorvel_test {
namespace {

// Drawing calls run inside a device process, where their answers and last errors are checked,
// while the driver reads pixels and object counts by handle value or process ID. A new memory DC
// starts with stock objects in its slots, and selecting an object answers the one it displaces. A
// bitmap held by a DC cannot be deleted until it is displaced or the DC goes, so the order of
// release matters. What a process leaves behind goes at its end, except for stock objects, which
// belong to the device.
constexpr DWORD kUntouched = 0xDEAD;

class GdiObjectsTest : public ::testing::Test {
  protected:
    // Passes on the process ID that RunInDevice answers, which a test needs to count the objects
    // left after the run.
    std::uint32_t Run(const std::function<void()>& body) { return RunInDevice(driver, body); }

    // The result is empty once the bitmap is gone, which is how the tests see that a deletion took
    // effect. It works inside a run and after it.
    std::optional<Surface> Pixels(HGDIOBJ bitmap) const {
        return driver.BitmapSurface(reinterpret_cast<std::uintptr_t>(bitmap));
    }

    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

// A null module name means the running program, so the bitmap comes from the test image's own
// resources.
HBITMAP Load(std::uint16_t id) {
    return LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(id));
}

TEST_F(GdiObjectsTest, SelectObjectAnswersWhatItDisplaced) {
    Run([&] {
        HDC first = CreateCompatibleDC(nullptr);
        HDC second = CreateCompatibleDC(first);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        HBITMAP a = Load(kPatternBitmap);
        HBITMAP b = Load(kTopDownBitmap);

        // A new memory DC holds the device's 1 x 1 stock bitmap, the same one in every DC.
        HGDIOBJ stock = SelectObject(first, a);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(Pixels(stock), Surface(1, 1, kBlack));
        EXPECT_EQ(SelectObject(second, b), stock);
        // Selecting the bitmap a DC already holds is allowed and answers that same bitmap.
        EXPECT_EQ(SelectObject(first, a), a);

        // A bitmap is held by one DC at a time.
        SetLastError(kUntouched);
        // At this point first holds a and second holds b. The refusal must leave both DCs as they
        // are, which the next three selections rely on.
        EXPECT_EQ(SelectObject(first, b), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // First swaps a for the stock bitmap, second then takes a and gives up b, and first can
        // take b. A bitmap is free as soon as it is displaced, and the stock bitmap is exempt from
        // the one-DC rule, since both DCs began with it.
        EXPECT_EQ(SelectObject(first, stock), a);
        EXPECT_EQ(SelectObject(second, a), b);
        EXPECT_EQ(SelectObject(first, b), stock);

        // Brushes, pens and fonts each have their own slot, and leave the bitmap's alone.
        EXPECT_EQ(SelectObject(first, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(SelectObject(first, GetStockObject(NULL_BRUSH)), GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(SelectObject(first, GetStockObject(6)), GetStockObject(7));  // pens
        EXPECT_EQ(SelectObject(first, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(SelectObject(first, b), b);
    });
}

TEST_F(GdiObjectsTest, SelectObjectRefusesWhatCannotGoIntoTheDc) {
    Run([&] {
        HDC memory = CreateCompatibleDC(nullptr);
        HDC other = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = Load(kPatternBitmap);
        struct Case {
            const char* name;
            HDC dc;
            HGDIOBJ object;
            DWORD error;
        };
        // Each row has one bad argument. The palette is a real object of a kind that SelectObject
        // does not take, so it gives ERROR_INVALID_PARAMETER and not ERROR_INVALID_HANDLE.
        const Case cases[] = {
            {"null DC", nullptr, bitmap, ERROR_INVALID_HANDLE},
            {"bitmap as DC", reinterpret_cast<HDC>(bitmap), bitmap, ERROR_INVALID_HANDLE},
            {"no object", memory, reinterpret_cast<HGDIOBJ>(0x4320), ERROR_INVALID_HANDLE},
            {"null object", memory, nullptr, ERROR_INVALID_HANDLE},
            {"a DC", memory, other, ERROR_INVALID_HANDLE},
            {"a palette", memory, GetStockObject(15), ERROR_INVALID_PARAMETER},
        };
        for (const Case& c : cases) {
            SetLastError(kUntouched);
            EXPECT_EQ(SelectObject(c.dc, c.object), nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
        // A paint DC draws into its window and takes no bitmap.
        HGDIOBJ intoPaintDc = reinterpret_cast<HGDIOBJ>(1);
        SetTestPaint([&](HWND window) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            intoPaintDc = SelectObject(dc, bitmap);
            EndPaint(window, &paint);
        });
        // UpdateWindow has the window painted before it returns, so the callback must be set
        // beforehand and its result can be read straight after.
        UpdateWindow(CreateTestWindow({}));
        EXPECT_EQ(intoPaintDc, nullptr);
        // None of that took the bitmap anywhere.
        EXPECT_NE(SelectObject(memory, bitmap), nullptr);
    });
}

TEST_F(GdiObjectsTest, ABitmapSelectedIntoADcCannotBeDeleted) {
    Run([&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = Load(kPatternBitmap);
        // The displaced stock bitmap is kept because selecting it back is what releases the bitmap
        // later.
        HGDIOBJ stock = SelectObject(dc, bitmap);
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteObject(bitmap), FALSE);
        // Refusing to delete a selected bitmap sets no error. That tells it apart from the FALSE
        // for a dead handle below, which sets ERROR_INVALID_HANDLE.
        EXPECT_EQ(GetLastError(), kUntouched);
        EXPECT_EQ(Pixels(bitmap), SmallPattern());

        EXPECT_EQ(SelectObject(dc, stock), bitmap);
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
        EXPECT_FALSE(Pixels(bitmap).has_value());
        EXPECT_EQ(DeleteObject(bitmap), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    });
}

TEST_F(GdiObjectsTest, DeletingADcLetsGoOfItsBitmap) {
    Run([&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = Load(kPatternBitmap);
        SelectObject(dc, bitmap);
        EXPECT_EQ(DeleteDC(dc), TRUE);
        // This would answer FALSE if the deleted DC still counted as holding the bitmap.
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteDC(dc), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    });
}

TEST_F(GdiObjectsTest, DcsAndObjectsAreNotEachOthers) {
    Run([&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = Load(kPatternBitmap);
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteObject(dc), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // All four calls expect the same error, so without a new marker each time one call's error
        // could pass for the next one's.
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteDC(reinterpret_cast<HDC>(bitmap)), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(kUntouched);
        EXPECT_EQ(DeleteObject(nullptr), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(kUntouched);
        EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(bitmap)), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // Both still work as what they are.
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
        EXPECT_EQ(DeleteDC(dc), TRUE);
    });
}

TEST_F(GdiObjectsTest, StockObjectsAreFixedAndNeverFreed) {
    std::vector<HGDIOBJ> firstRun;
    std::vector<HGDIOBJ> secondRun;
    // Takes the handles by index, null at index 9 included, so the two runs are compared position
    // by position.
    auto collect = [](std::vector<HGDIOBJ>* handles) {
        for (int index = 0; index <= 17; ++index) handles->push_back(GetStockObject(index));
    };
    Run([&] {
        collect(&firstRun);
        // Index 9 names no object on the platform; neither do numbers past the table.
        for (int index : {9, 18, -1, 1000}) {
            SetLastError(kUntouched);
            EXPECT_EQ(GetStockObject(index), nullptr) << index;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << index;
        }
        // The set drops duplicates, so a size of 6 proves that the six brush indexes give six
        // different handles.
        std::set<HGDIOBJ> brushes;
        for (int brush = WHITE_BRUSH; brush <= NULL_BRUSH; ++brush) {
            ASSERT_NE(GetStockObject(brush), nullptr);
            brushes.insert(GetStockObject(brush));
        }
        EXPECT_EQ(brushes.size(), 6u);

        // Deleting a stock object answers TRUE and leaves it as it was.
        HDC dc = CreateCompatibleDC(nullptr);
        // The stock bitmap's handle is obtained by displacing it from a new DC.
        HGDIOBJ stockBitmap = SelectObject(dc, Load(kPatternBitmap));
        for (int index : {GRAY_BRUSH, SYSTEM_FONT})
            EXPECT_EQ(DeleteObject(GetStockObject(index)), TRUE);
        EXPECT_EQ(DeleteObject(stockBitmap), TRUE);
        EXPECT_EQ(SelectObject(dc, GetStockObject(GRAY_BRUSH)), GetStockObject(WHITE_BRUSH));
        // The first selection answers the default brush and this one answers the gray brush
        // itself, so the brush really went in after its deletion.
        EXPECT_EQ(SelectObject(dc, GetStockObject(GRAY_BRUSH)), GetStockObject(GRAY_BRUSH));
        EXPECT_EQ(SelectObject(CreateCompatibleDC(nullptr), Load(kPatternBitmap)), stockBitmap);
    });
    Run([&] { collect(&secondRun); });
    EXPECT_EQ(secondRun, firstRun) << "stock objects are the device's, the same in every process";
}

TEST_F(GdiObjectsTest, AProcesssObjectsGoWhenItEnds) {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    // Three objects are left behind on purpose: a loose bitmap, a DC, and a bitmap still selected
    // into that DC, which must not block the cleanup.
    std::uint32_t pid = Run([&] {
        bitmap = Load(kPatternBitmap);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, Load(kTopDownBitmap));
    });
    EXPECT_EQ(driver.DrawingObjectCount(pid), 0u);
    EXPECT_FALSE(Pixels(bitmap).has_value());
}

}  // namespace
}  // namespace quorvel_test
