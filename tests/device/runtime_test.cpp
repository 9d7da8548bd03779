// The device runtime's random numbers: the platform's generator, one state per thread,
// starting as if seeded with 1.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using RuntimeTest = quorvel_test::DeviceTest;

std::vector<int> FirstRandomNumbers(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(device_runtime::rand());
    return numbers;
}

TEST_F(RuntimeTest, RandFollowsThePlatformGeneratorFromSeedOneOnEveryThread) {
    // state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF, from state 1.
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    struct Second {
        std::vector<int> numbers;
        std::atomic<bool> done{false};
    } second;
    std::vector<int> mainThread;
    std::uint32_t pid = device_.StartInProgram([&] {
        mainThread = FirstRandomNumbers(4);
        // A new thread starts from the seed again; this thread goes on where it was.
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID parameter) -> DWORD {
                auto* thread = static_cast<Second*>(parameter);
                thread->numbers = FirstRandomNumbers(8);
                thread->done = true;
                return 0;
            },
            &second, 0, nullptr);
        while (!second.done) Sleep(1);
        CloseHandle(thread);
        for (int number : FirstRandomNumbers(4)) mainThread.push_back(number);
        return 0;
    });
    ASSERT_TRUE(device_.WaitForExit(pid, kPatience));
    EXPECT_EQ(mainThread, expected);
    EXPECT_EQ(second.numbers, expected);
}

}  // namespace
