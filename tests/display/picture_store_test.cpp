// The picture store: the four pictures decoded at start-up in their fixed order, and what
// becomes of the table and the temporary file when a step fails.
#include "display/picture_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "support/device_harness.h"

using namespace sim;

namespace quorvel_test {
namespace {

using namespace std::chrono_literals;

// Resource ids in load order: slot i holds the picture of kLoadOrder[i].
constexpr std::uint16_t kLoadOrder[] = {110, 113, 111, 112};

class PictureStoreTest : public ::testing::Test {
  protected:
    // Starts the program and waits until its window has been created and painted.
    std::uint32_t StartProgram() {
        std::uint32_t pid = driver.StartProgram();
        EXPECT_TRUE(driver.WaitIdle(20s));
        return pid;
    }

    std::optional<Surface> Slot(int index) const {
        return driver.BitmapSurface(reinterpret_cast<std::uintptr_t>(pictures[index]));
    }

    void ExpectSlotHolds(int index, std::uint16_t resourceId) const {
        std::optional<Surface> slot = Slot(index);
        ASSERT_TRUE(slot.has_value()) << "slot " + std::to_string(index);
        EXPECT_EQ(*slot, DecodedProgramPicture(resourceId)) << "slot " + std::to_string(index);
    }

    Driver driver{DriverOptions{"qvga", {}, QuorvelProgram()}};
};

TEST_F(PictureStoreTest, TheFourPicturesDifferSoTheirOrderShows) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_GT(DecodedProgramPicture(kLoadOrder[i]).Width(), 0);
        for (int j = i + 1; j < 4; ++j) {
            EXPECT_NE(DecodedProgramPicture(kLoadOrder[i]), DecodedProgramPicture(kLoadOrder[j]));
        }
    }
}

TEST_F(PictureStoreTest, StartUpLoadsBannerThenPromotionalPictures113_111_112) {
    StartProgram();
    EXPECT_EQ(pictureCount, 4);
    for (int i = 0; i < 4; ++i) ExpectSlotHolds(i, kLoadOrder[i]);
    EXPECT_EQ(Slot(0)->Width(), 176);
    EXPECT_EQ(Slot(0)->Height(), 80);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Slot(i)->Height(), 100);
}

TEST_F(PictureStoreTest, TheNthCallReturnsNAndAFifthIsRefused) {
    RunInDevice(driver, [&] {
        for (LONG n = 1; n <= 4; ++n) EXPECT_EQ(LoadPicture(kLoadOrder[n - 1]), n);
        HBITMAP last = pictures[3];
        EXPECT_EQ(LoadPicture(110), 4);
        EXPECT_EQ(pictureCount, 4);
        EXPECT_EQ(pictures[3], last);
        for (int i = 0; i < 4; ++i) ExpectSlotHolds(i, kLoadOrder[i]);
    });
}

TEST_F(PictureStoreTest, OnlyTheLowSixteenBitsOfTheIdCount) {
    RunInDevice(driver, [&] {
        EXPECT_EQ(LoadPicture(0x10000u + 113), 1);
        ExpectSlotHolds(0, 113);
    });
}

TEST_F(PictureStoreTest, EachLoadWritesTheResourceInOneElementThenDecodesAndDeletesTheFile) {
    std::uint32_t pid = StartProgram();
    std::vector<std::string> seen;
    for (const TraceEntry& entry : driver.Trace(pid)) {
        if (entry.function == "FindResourceW" || entry.function == "fopen" ||
            entry.function == "fwrite" || entry.function == "SHLoadImageFile" ||
            entry.function == "DeleteFileW") {
            std::string detail = entry.detail;
            // The stream's handle is the device's own business.
            if (entry.function == "fwrite") detail = detail.substr(0, detail.rfind(", "));
            seen.push_back(entry.function + "(" + detail + ")");
        }
    }
    std::vector<std::string> expected;
    for (std::uint16_t id : kLoadOrder) {
        expected.push_back("FindResourceW(0x10000, #" + std::to_string(id) + ", \"JPG\")");
        expected.push_back("fopen(\"\\pic.jpg\", \"wb\")");
        expected.push_back("fwrite(" + std::to_string(ProgramPicture(id).size()) + ", 1)");
        expected.push_back("SHLoadImageFile(\"\\pic.jpg\")");
        expected.push_back("DeleteFileW(\"\\pic.jpg\")");
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(PictureStoreTest, AFailedDecodeLeavesItsSlotNullAndLaterPicturesKeepTheirIndices) {
    driver.InjectFault(FaultSpec{"SHLoadImageFile", 0, /*skip=*/1, /*times=*/1, 0});
    StartProgram();
    EXPECT_EQ(pictureCount, 4);
    EXPECT_EQ(pictures[1], nullptr);
    ExpectSlotHolds(0, 110);
    ExpectSlotHolds(2, 111);
    ExpectSlotHolds(3, 112);
}

// Larger than every picture, so that a file that was not truncated would show.
const Bytes kOlderFile(64 * 1024, 0xAB);

TEST_F(PictureStoreTest, AnExistingTemporaryFileIsOverwrittenAndGoneAfterTheLoads) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\pic.jpg", kOlderFile));
    StartProgram();
    EXPECT_FALSE(driver.DeviceFileExists("\\pic.jpg"));
    for (int i = 0; i < 4; ++i) ExpectSlotHolds(i, kLoadOrder[i]);
}

TEST_F(PictureStoreTest, TheTemporaryFileHoldsExactlyTheResourceBytes) {
    ASSERT_TRUE(driver.WriteDeviceFile("\\pic.jpg", kOlderFile));
    // The last deletion fails, so the last picture's file stays to be looked at.
    driver.InjectFault(FaultSpec{"DeleteFileW", 0, /*skip=*/3, /*times=*/1, 0});
    StartProgram();
    EXPECT_EQ(driver.ReadDeviceFile("\\pic.jpg"), ProgramPicture(112));
}

TEST_F(PictureStoreTest, NothingIsWrittenThroughAFileThatFailedToOpen) {
    driver.InjectFault(FaultSpec{"fopen", 0, 0, -1, 0});
    std::uint32_t pid = StartProgram();
    EXPECT_EQ(driver.CallCount(pid, "fopen"), 4u);
    EXPECT_EQ(driver.CallCount(pid, "fwrite"), 0u);
    EXPECT_EQ(driver.CallCount(pid, "fclose"), 0u);
    EXPECT_EQ(pictureCount, 4);
    for (HBITMAP picture : pictures) EXPECT_EQ(picture, nullptr);
    // The program goes on without its pictures.
    EXPECT_TRUE(driver.FindWindow("HelloApp").has_value());
}

}  // namespace
}  // namespace quorvel_test
