// Memory for the pixels of surfaces. Windows, pictures and screenshots are the device's
// largest blocks and are made and dropped all through a run; a large block comes from one
// region of host memory kept for the whole host process (on huge pages where the host offers
// them), so that a new window or picture finds its memory already mapped rather than taking
// a page fault for every 4 KB it first draws into. Freed blocks go back to the region.
#pragma once

#include <cstddef>
#include <new>

namespace sim {

// Blocks at least this large come from the region; smaller ones, and any the region has no
// room for, from the ordinary heap.
constexpr std::size_t kRegionBlockMinimum = 16 * 1024;

void* AllocatePixelMemory(std::size_t bytes);
// `bytes` is what was asked for when `block` was allocated.
void FreePixelMemory(void* block, std::size_t bytes);
// Whether `block` lies in the region; for tests.
bool IsInPixelRegion(const void* block);

template <typename T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePixelMemory(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) { FreePixelMemory(block, count * sizeof(T)); }

    template <typename U>
    friend bool operator==(const PixelAllocator&, const PixelAllocator<U>&) {
        return true;
    }
};

}  // namespace sim
