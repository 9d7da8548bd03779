#include "sim/gdi/pixel_memory.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

// AddressSanitizer checks only memory it hands out itself: under it every block comes from
// the heap, so that an overrun of a surface is still found.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_PIXEL_REGION 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_PIXEL_REGION 0
#endif
#endif
#ifndef QUORVEL_PIXEL_REGION
#define QUORVEL_PIXEL_REGION 1
#endif

namespace sim {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Room for dozens of full screens of the larger phone; only what is touched is ever mapped.
constexpr std::size_t kRegionBytes = 16 * 1024 * 1024;
constexpr std::size_t kGranule = 4096;

class PixelRegion {
  public:
    static PixelRegion& Get() {
        static PixelRegion* region = new PixelRegion();  // never destroyed: blocks outlive main
        return *region;
    }

    void* Allocate(std::size_t bytes) {
        const std::size_t size = RoundUp(bytes);
        std::lock_guard lock(mutex_);
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->second < size) continue;
            const std::size_t offset = it->first;
            const std::size_t left = it->second - size;
            free_.erase(it);
            if (left != 0) free_.emplace(offset + size, left);
            return base_ + offset;
        }
        return nullptr;
    }

    bool Free(void* block, std::size_t bytes) {
        if (!Contains(block)) return false;
        std::size_t offset = static_cast<std::size_t>(static_cast<char*>(block) - base_);
        std::size_t size = RoundUp(bytes);
        std::lock_guard lock(mutex_);
        // Joined with the free neighbours on both sides, so the region does not fragment.
        auto next = free_.lower_bound(offset);
        if (next != free_.end() && offset + size == next->first) {
            size += next->second;
            next = free_.erase(next);
        }
        if (next != free_.begin()) {
            auto previous = std::prev(next);
            if (previous->first + previous->second == offset) {
                offset = previous->first;
                size += previous->second;
                free_.erase(previous);
            }
        }
        free_.emplace(offset, size);
        return true;
    }

    bool Contains(const void* block) const {
        const char* at = static_cast<const char*>(block);
        return base_ != nullptr && at >= base_ && at < base_ + kRegionBytes;
    }

  private:
    PixelRegion() {
        // Reserved with room to start it on a huge-page boundary.
        void* mapped = mmap(nullptr, kRegionBytes + kHugePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) return;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned != start) munmap(mapped, aligned - start);
        const std::uintptr_t end = aligned + kRegionBytes;
        const std::uintptr_t mappedEnd = start + kRegionBytes + kHugePage;
        if (mappedEnd != end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
        base_ = reinterpret_cast<char*>(aligned);
        // A hint only: where the host keeps huge pages off, the region works page by page.
        madvise(base_, kRegionBytes, MADV_HUGEPAGE);
        free_.emplace(0, kRegionBytes);
        // A fork from another thread must not find the list half changed.
        pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); },
                       [] { Get().mutex_.unlock(); });
    }

    static std::size_t RoundUp(std::size_t bytes) {
        return (bytes + kGranule - 1) / kGranule * kGranule;
    }

    std::mutex mutex_;
    char* base_ = nullptr;
    std::map<std::size_t, std::size_t> free_;  // offset -> size, free ranges
};

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (QUORVEL_PIXEL_REGION && bytes >= kRegionBlockMinimum && bytes <= kRegionBytes) {
        if (void* block = PixelRegion::Get().Allocate(bytes)) return block;
    }
    return ::operator new(bytes);
}

void FreePixelMemory(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (QUORVEL_PIXEL_REGION && bytes >= kRegionBlockMinimum &&
        PixelRegion::Get().Free(block, bytes)) {
        return;
    }
    ::operator delete(block);
}

bool IsInPixelRegion(const void* block) {
    return QUORVEL_PIXEL_REGION && PixelRegion::Get().Contains(block);
}

}  // namespace sim
