// A slow storage card: each read of a program's resources and of a picture file takes the
// card's delay of device time, and nothing else is slowed; without a delay a read takes only
// its call's own time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/device_test.h"

namespace {

using quorvel_test::RunOnDevice;

constexpr std::uint32_t kDelayMs = 400;
constexpr WCHAR kPictureFile[] = u"\\pic.jpg";

struct Read {
    const char* name;
    std::function<void()> call;
    bool fromCard;
};

void PrintTo(const Read& read, std::ostream* out) {
    *out << read.name;
}

class StorageCardTest : public quorvel_test::DeviceTest,
                        public ::testing::WithParamInterface<Read> {
  protected:
    // The device time one call takes, in milliseconds.
    int TimeOfCall() {
        const std::function<void()> call = GetParam().call;
        return RunOnDevice(device_, [call] {
            const DWORD start = GetTickCount();
            call();
            return static_cast<int>(GetTickCount() - start);
        });
    }
};

TEST_P(StorageCardTest, ReadsTakeTheCardsDelayAndNothingElseDoes) {
    ASSERT_TRUE(device_.WriteDeviceFile("\\pic.jpg", {0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_LT(TimeOfCall(), 5) << "no delay by default";
    device_.SetStorageDelay(kDelayMs);
    const int ms = TimeOfCall();
    if (GetParam().fromCard) {
        EXPECT_GE(ms, static_cast<int>(kDelayMs));
        EXPECT_LT(ms, static_cast<int>(kDelayMs) + 5);
    } else {
        EXPECT_LT(ms, 5);
    }
    device_.SetStorageDelay(0);
    EXPECT_LT(TimeOfCall(), 5) << "a card made fast again";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StorageCardTest,
    ::testing::Values(
        Read{"FindResourceW", [] { FindResourceW(nullptr, MAKEINTRESOURCE(1), RT_DIALOG); }, true},
        Read{"LoadStringW",
             [] {
                 WCHAR text[8];
                 LoadStringW(nullptr, 1, text, 8);
             },
             true},
        Read{"SHLoadImageFile", [] { DeleteObject(SHLoadImageFile(kPictureFile)); }, true},
        Read{"DeleteFileW", [] { DeleteFileW(u"\\none.txt"); }, false},
        Read{"GetTickCount", [] { GetTickCount(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
