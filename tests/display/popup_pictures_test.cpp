// Which picture each popup draws: the rotation of selector 255, a random picture for 254,
// explicit indices (only those of the picture table), and RandomIndex's arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "support/popup_harness.h"
#include "support/res_image.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::StartWithPopups;

// The picture table's resources by index, as the main window's creation loads them.
constexpr std::uint16_t kResourceOfIndex[] = {110, 113, 111, 112};

struct SelectorCase {
    const char* name;
    std::vector<LONG> selectors;
    int randBefore;           // rand() calls the thread makes before its first popup
    std::vector<int> shown;   // the index each popup draws
    std::vector<LONG> after;  // popupPicture after each ShowPopup
    LONG rotationAtEnd;
};

void PrintTo(const SelectorCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupSelectorTest : public quorvel_test::DeviceTest,
                          public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(PopupSelectorTest, EachPopupDrawsThePictureItsSelectorChooses) {
    const SelectorCase& c = GetParam();
    std::vector<LONG> after;
    LONG rotationAtEnd = 0;
    const std::uint32_t pid = StartWithPopups(device_, [&] {
        for (int i = 0; i < c.randBefore; ++i) device_runtime::rand();
        for (LONG selector : c.selectors) {
            ShowPopup(TEXT("Quorvel activated!"), selector);
            after.push_back(popupPicture);
        }
        rotationAtEnd = popupRotation;
    });
    for (std::size_t i = 0; i < c.selectors.size(); ++i) {
        std::optional<sim::PopupInfo> popup = device_.WaitForPopup(i, kPatience);
        ASSERT_TRUE(popup) << "popup " << i;
        EXPECT_EQ(popup->picture, c.shown[i]) << "popup " << i;
        // The pixels are the resource's: picture 1 is resource 113, and so on.
        const sim::Surface drawn = *device_.WindowSurface(popup->hwnd);
        const sim::Surface expected =
            quorvel_test::DecodedProgramPicture(kResourceOfIndex[c.shown[i]]);
        EXPECT_EQ(
            quorvel_test::Crop(drawn, {32, 20, 32 + expected.Width(), 20 + expected.Height()}),
            expected)
            << "popup " << i;
    }
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(rotationAtEnd, c.rotationAtEnd);
}

// rand() from seed 1 gives 41, 18467, 6334, 26500: after three calls, 254 draws index 3.
INSTANTIATE_TEST_SUITE_P(
    Selectors, PopupSelectorTest,
    ::testing::Values(
        SelectorCase{
            "RotationFromTheFirstPicture", {255, 255, 255, 255}, 0, {1, 2, 3, 1}, {2, 3, 1, 2}, 2},
        SelectorCase{"RandomThenRotation", {254, 255, 255}, 3, {3, 3, 2}, {3, 2, 3}, 3},
        SelectorCase{"ExplicitThenRotation", {3, 255, 255}, 0, {3, 3, 2}, {3, 2, 3}, 3},
        SelectorCase{"BannerIndexIsValid", {0, 255}, 0, {0, 0}, {0, 2}, 2},
        // Outside the picture table: refused, the current picture stays.
        SelectorCase{"IndexPastTheTableKeepsThePicture", {4, 255}, 0, {1, 1}, {1, 2}, 2},
        SelectorCase{"NegativeIndexKeepsThePicture", {-1, 253, 255}, 0, {1, 1, 1}, {1, 1, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- RandomIndex -----------------------------------------------------------------------

// The device's generator (from seed 1 on every thread): the rand() calls to make first so
// that the next one gives `value`.
int CallsBefore(int value) {
    std::uint32_t state = 1;
    for (int calls = 0;; ++calls) {
        state = state * 214013u + 2531011u;
        if (static_cast<int>((state >> 16) & 0x7FFF) == value) return calls;
    }
}

TEST(PopupRandomIndexTest, SplitsRandsRangeIntoEqualThirds) {
    struct Case {
        int rand;
        LONG index;
    };
    const std::vector<Case> cases = {{0, 1},     {10922, 1}, {10923, 2},
                                     {21845, 2}, {21846, 3}, {32767, 3}};
    quorvel_test::ScratchDir state;
    sim::Driver device(sim::DriverOptions{"qvga", state.path(), sim::QuorvelProgram()});
    for (const Case& c : cases) {
        const int calls = CallsBefore(c.rand);
        LONG index = 0;
        // A new thread each time, so its generator starts from the seed.
        quorvel_test::RunOnDevice(device, [&] {
            for (int i = 0; i < calls; ++i) device_runtime::rand();
            index = RandomIndex(1, 3);
            return 0;
        });
        EXPECT_EQ(index, c.index) << "rand() = " << c.rand;
    }
}

}  // namespace
