// Pictures loaded into new bitmaps: bitmap resources (LoadBitmapW), image resources under
// "GIF" (SHLoadImageResource) and JPEG files (SHLoadImageFile). Damaged or missing input
// gives null, never a crash or a hang; each bitmap is the caller's to delete.
#include <gtest/gtest.h>

#include <string>

#include "sim/driver/driver.h"
#include "sim/gdi/jpeg_decoder.h"
#include "support/device_harness.h"
#include "support/device_resources.h"
#include "support/res_image.h"

using namespace sim;

namespace quorvel_test {
namespace {

// Pictures are loaded inside a device process, and the new bitmap's pixels, read back through the
// driver, are compared with a surface from the test helpers. Resources come with the program image
// given to the driver, whereas files must be written to the device before the run that loads them.
// A load that fails gives null and sets the last error, which tells input that was not found from
// input that could not be decoded.
constexpr DWORD kUntouched = 0xDEAD;
// Expected when the input was found but its content could not be turned into a bitmap.
constexpr DWORD kInvalidData = 13;

class ImageLoadingTest : public ::testing::Test {
  protected:
    // The result is empty when the driver has no bitmap for the handle. An empty optional never
    // equals a Surface, so a failed load cannot pass a pixel comparison.
    std::optional<Surface> Pixels(HBITMAP bitmap) const {
        return driver.BitmapSurface(reinterpret_cast<std::uintptr_t>(bitmap));
    }

    Driver driver{DriverOptions{"qvga", {}, DeviceTestImage()}};
};

TEST_F(ImageLoadingTest, LoadBitmapDecodesTwentyFourAndThirtyTwoBitResources) {
    RunInDevice(driver, [&] {
        HMODULE module = GetModuleHandleW(nullptr);
        // A bitmap resource stores its bottom row first when its height is positive and its top
        // row first when it is negative. Both layouts must come out the right way up.
        HBITMAP bottomUp = LoadBitmapW(module, MAKEINTRESOURCE(kPatternBitmap));
        HBITMAP topDown = LoadBitmapW(module, MAKEINTRESOURCE(kTopDownBitmap));
        EXPECT_EQ(Pixels(bottomUp), SmallPattern());
        EXPECT_EQ(Pixels(topDown), WidePattern());
        // The "#n" form names the same resource.
        EXPECT_EQ(Pixels(LoadBitmapW(module, u"#1")), SmallPattern());
        EXPECT_NE(bottomUp, LoadBitmapW(module, MAKEINTRESOURCE(kPatternBitmap)))
            << "each load makes a new bitmap";
        EXPECT_EQ(DeleteObject(bottomUp), TRUE);
        EXPECT_EQ(DeleteObject(topDown), TRUE);
    });
}

TEST_F(ImageLoadingTest, LoadBitmapGivesNullForWhatItCannotLoad) {
    RunInDevice(driver, [&] {
        HMODULE module = GetModuleHandleW(nullptr);
        struct Case {
            const char* name;
            HINSTANCE instance;
            LPCWSTR id;
            DWORD error;
        };
        // The first three rows fail in the lookup: the type is part of the search, and a null
        // instance does not search the program's own resources. The last resource is found, but
        // its format is refused.
        const Case cases[] = {
            {"missing", module, MAKEINTRESOURCE(kMissingResource), ERROR_RESOURCE_NAME_NOT_FOUND},
            {"an image, not a bitmap", module, MAKEINTRESOURCE(kGifImage),
             ERROR_RESOURCE_NAME_NOT_FOUND},
            {"system bitmaps", nullptr, MAKEINTRESOURCE(kPatternBitmap),
             ERROR_RESOURCE_NAME_NOT_FOUND},
            {"8 bits a pixel", module, MAKEINTRESOURCE(kPaletteBitmap), kInvalidData},
        };
        for (const Case& c : cases) {
            SetLastError(kUntouched);
            EXPECT_EQ(LoadBitmapW(c.instance, c.id), nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    });
}

TEST_F(ImageLoadingTest, ImageResourcesAreFoundUnderGifOnly) {
    RunInDevice(driver, [&] {
        HMODULE module = GetModuleHandleW(nullptr);
        HBITMAP gif = SHLoadImageResource(module, kGifImage);
        EXPECT_EQ(Pixels(gif), DecodedProgramPicture(113));
        EXPECT_EQ(DeleteObject(gif), TRUE);

        SetLastError(kUntouched);
        // This resource exists under another type, so it counts as missing. The broken one below
        // is found under "GIF" and fails only in decoding.
        EXPECT_EQ(SHLoadImageResource(module, kJpgOnlyImage), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        SetLastError(kUntouched);
        EXPECT_EQ(SHLoadImageResource(module, kBrokenGifImage), nullptr);
        EXPECT_EQ(GetLastError(), kInvalidData);
        EXPECT_EQ(SHLoadImageResource(module, kMissingResource), nullptr);
    });
}

TEST_F(ImageLoadingTest, ImageFilesDecodeAsJpeg) {
    // Written before the run so that the file is there when the process asks for it; the folder is
    // created with it.
    ASSERT_TRUE(driver.WriteDeviceFile("\\My Pictures\\promo.jpg", ProgramPicture(111)));
    RunInDevice(driver, [&] {
        HBITMAP bitmap = SHLoadImageFile(u"\\My Pictures\\promo.jpg");
        EXPECT_EQ(Pixels(bitmap), DecodedProgramPicture(111));
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
        // Slashes and a different case name the same file.
        bitmap = SHLoadImageFile(u"/my pictures/PROMO.JPG");
        // The first bitmap has been deleted by now, so these pixels come from a second load.
        EXPECT_EQ(Pixels(bitmap), DecodedProgramPicture(111));
    });
}

TEST_F(ImageLoadingTest, DamagedOrMissingFilesGiveNull) {
    const Bytes picture = ProgramPicture(112);
    struct Case {
        const char* name;
        const char* file;  // written with `bytes` unless null
        Bytes bytes;
        const char16_t* path;
        DWORD error;
    };
    Bytes corrupt = picture;
    // The first third stays whole, so the file still begins like a picture. After that every
    // seventh byte is changed: with 300 bytes, those at 100, 107, 114 and so on. XOR with a mask
    // that is not zero always alters the byte.
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
    // A null file name means nothing is written, which separates "missing" from "empty", where a
    // file of no bytes exists. The folder row writes a picture inside the folder and then loads
    // the folder itself; that gives ERROR_FILE_NOT_FOUND, although DeviceFopen answers
    // ERROR_ACCESS_DENIED for a folder.
    const Case cases[] = {
        {"missing", nullptr, {}, u"\\none.jpg", ERROR_FILE_NOT_FOUND},
        {"empty", "\\empty.jpg", {}, u"\\empty.jpg", kInvalidData},
        {"truncated", "\\half.jpg", Bytes(picture.begin(), picture.begin() + picture.size() / 2),
         u"\\half.jpg", kInvalidData},
        {"only the header", "\\head.jpg", Bytes(picture.begin(), picture.begin() + 2),
         u"\\head.jpg", kInvalidData},
        {"corrupt", "\\corrupt.jpg", corrupt, u"\\corrupt.jpg", kInvalidData},
        {"not a picture", "\\text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, u"\\text.jpg",
         kInvalidData},
        {"a folder", "\\folder\\inside.jpg", picture, u"\\folder", ERROR_FILE_NOT_FOUND},
        {"outside the root", nullptr, {}, u"\\..\\pic.jpg", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        if (c.file != nullptr) {
            ASSERT_TRUE(driver.WriteDeviceFile(c.file, c.bytes)) << c.name;
        }
    }
    RunInDevice(driver, [&] {
        for (const Case& c : cases) {
            // Several rows in succession expect kInvalidData, so the marker keeps one row's error
            // from satisfying the next.
            SetLastError(kUntouched);
            EXPECT_EQ(SHLoadImageFile(c.path), nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    });
}

// Every loader fails as told, with the error it was given, and loads nothing.
TEST_F(ImageLoadingTest, InjectedFaultsFailEachLoader) {
    // The picture is a good one, so a null from the loader can only come from the fault.
    ASSERT_TRUE(driver.WriteDeviceFile("\\pic.jpg", ProgramPicture(110)));
    for (const char* function : {"LoadBitmapW", "SHLoadImageFile", "SHLoadImageResource"}) {
        driver.InjectFault(FaultSpec{function, 0, 0, 1, 0x1234});
    }
    RunInDevice(driver, [&] {
        HMODULE module = GetModuleHandleW(nullptr);
        SetLastError(kUntouched);
        EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCE(kPatternBitmap)), nullptr);
        EXPECT_EQ(GetLastError(), 0x1234u);
        SetLastError(kUntouched);
        EXPECT_EQ(SHLoadImageFile(u"\\pic.jpg"), nullptr);
        EXPECT_EQ(GetLastError(), 0x1234u);
        SetLastError(kUntouched);
        EXPECT_EQ(SHLoadImageResource(module, kGifImage), nullptr);
        EXPECT_EQ(GetLastError(), 0x1234u);
        // Each fault was for one call.
        EXPECT_NE(LoadBitmapW(module, MAKEINTRESOURCE(kPatternBitmap)), nullptr);
        EXPECT_NE(SHLoadImageFile(u"\\pic.jpg"), nullptr);
        EXPECT_NE(SHLoadImageResource(module, kGifImage), nullptr);
    });
}

}  // namespace
}  // namespace quorvel_test
