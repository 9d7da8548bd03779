/*
 * Tests the allocator behind pixel storage: which sizes come from the shared region, whether live
 * blocks keep apart, and whether freed ranges grow together again. Take fills a block with a mark
 * and Intact looks for that mark before the block is freed, so an overlap shows as a foreign byte.
 * A Block carries its size because FreePixelMemory is given the same size that was asked for. The
 * last case reaches the allocator through Surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "sim/gdi/pixel_memory.h"
#include "sim/gdi/surface.h"

namespace sim {
namespace {

// 16 MiB, the largest request expected to fit the region; one byte more must come from elsewhere.
constexpr std::size_t kWholeRegion = 16 * 1024 * 1024;

// Under AddressSanitizer every block comes from the heap, so that overruns are still found.
bool RegionInUse() {
    // The smallest size the region serves, so its address tells whether the region is in use. It
    // is freed at once to leave the region whole for the case that follows.
    void* probe = AllocatePixelMemory(kRegionBlockMinimum);
    const bool inRegion = IsInPixelRegion(probe);
    FreePixelMemory(probe, kRegionBlockMinimum);
    return inRegion;
}

struct Block {
    std::uint8_t* at;
    std::size_t bytes;
    std::uint8_t mark;
};

Block Take(std::size_t bytes, std::uint8_t mark) {
    auto* at = static_cast<std::uint8_t*>(AllocatePixelMemory(bytes));
    std::memset(at, mark, bytes);
    return {at, bytes, mark};
}

// Every byte still holds the block's own mark: no other block was placed over it.
bool Intact(const Block& block) {
    return std::all_of(block.at, block.at + block.bytes,
                       [&](std::uint8_t b) { return b == block.mark; });
}

TEST(PixelMemoryTest, LargeBlocksComeFromTheRegionAndSmallOnesFromTheHeap) {
    if (!RegionInUse()) GTEST_SKIP() << "no region under AddressSanitizer";
    struct Case {
        std::size_t bytes;
        bool inRegion;
    };
    // Both sides of each limit, and a 240 x 320 picture at four bytes a pixel, 307200 bytes.
    for (const Case& c :
         {Case{1, false}, Case{kRegionBlockMinimum - 1, false}, Case{kRegionBlockMinimum, true},
          Case{240 * 320 * 4, true}, Case{kWholeRegion + 1, false}}) {
        void* block = AllocatePixelMemory(c.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(IsInPixelRegion(block), c.inRegion) << c.bytes << " bytes";
        FreePixelMemory(block, c.bytes);
    }
}

TEST(PixelMemoryTest, BlocksNeverOverlapAndTheRegionIsWholeAgainOnceAllAreFreed) {
    if (!RegionInUse()) GTEST_SKIP() << "no region under AddressSanitizer";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Takes outnumber frees two to one, so 400 rounds leave about 133 blocks. At a mean of 200 KiB
    // or more that is some 26 MiB, well past the region's 16.
    std::uniform_int_distribution<std::size_t> size(kRegionBlockMinimum, 400 * 1024);
    std::vector<Block> live;
    std::uint8_t mark = 1;
    for (int round = 0; round < 400; ++round) {
        // More taking than freeing at first, until the region overflows to the heap.
        if (live.empty() || random() % 3 != 0) {
            live.push_back(Take(size(random), mark));
            // Marks run from 1 to 250 and start again, as 250 % 250 + 1 is 1. Zero is left out, so
            // cleared memory cannot pass for a block's own.
            mark = static_cast<std::uint8_t>(mark % 250 + 1);
        } else {
            const std::size_t pick = random() % live.size();
            ASSERT_TRUE(Intact(live[pick])) << "round " << round;
            FreePixelMemory(live[pick].at, live[pick].bytes);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
    }
    for (const Block& block : live) EXPECT_TRUE(Intact(block));
    // Freed in random order, blocks meet free neighbours before them, after them, on both sides or
    // on neither.
    std::shuffle(live.begin(), live.end(), random);
    for (const Block& block : live) FreePixelMemory(block.at, block.bytes);

    // Only if every freed range was joined to its neighbours is there room for this.
    void* whole = AllocatePixelMemory(kWholeRegion);
    EXPECT_TRUE(IsInPixelRegion(whole));
    FreePixelMemory(whole, kWholeRegion);
}

TEST(PixelMemoryTest, ThreadsTakingAndFreeingAtOnceKeepTheirBlocks) {
    std::vector<std::thread> threads;
    // One counter for each thread, sized before they start, so no lock is needed.
    std::vector<int> damaged(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &damaged] {
            std::vector<Block> mine;
            for (int i = 0; i < 300; ++i) {
                // Thread t marks its blocks t * 50 + 1 to t * 50 + 50, so thread 3 has 151 to 200
                // and no two threads share a mark.
                mine.push_back(Take(kRegionBlockMinimum * (1 + (i + t) % 5),
                                    static_cast<std::uint8_t>(t * 50 + i % 50 + 1)));
                if (mine.size() > 6) {
                    damaged[t] += !Intact(mine.front());
                    FreePixelMemory(mine.front().at, mine.front().bytes);
                    mine.erase(mine.begin());
                }
            }
            for (const Block& block : mine) {
                damaged[t] += !Intact(block);
                FreePixelMemory(block.at, block.bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(damaged, std::vector<int>(4, 0));
}

TEST(PixelMemoryTest, ASurfaceCopyHasPixelsOfItsOwn) {
    Surface original(240, 320, kBlack);
    Surface copy = original;
    copy.SetPixel(10, 10, kWhite);
    EXPECT_EQ(original.Pixel(10, 10), kBlack);
    EXPECT_EQ(copy.Pixel(10, 10), kWhite);
    original = Surface(8, 8, kWhite);  // a large block back to the region, a small one taken
    // The far corner of the copy, which would be lost if it still shared the block that the
    // assignment gave up.
    EXPECT_EQ(copy.Pixel(239, 319), kBlack);
}

}  // namespace
}  // namespace sim
