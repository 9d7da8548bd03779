// A module's strings as the platform keeps them in memory for LoadStringW's pointer forms:
// each string a 16-bit length, its UTF-16 units and a terminator, in read-only memory that
// lives as long as the image. Mapped below 2 GB where the host allows it, so that a string's
// address fits in the int that LoadStringW returns for a null buffer on Windows CE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "sim/resources/res_file.h"

namespace sim {

class StringTableImage {
  public:
    // Null when the memory cannot be had.
    static std::shared_ptr<const StringTableImage> Build(const ResourceFile& resources);
    ~StringTableImage();
    StringTableImage(const StringTableImage&) = delete;
    StringTableImage& operator=(const StringTableImage&) = delete;

    // String `id` (its low 16 bits), its length in the unit before it; null when the module has
    // no string block for it. A string that its block leaves out is the empty string.
    const char16_t* Find(std::uint32_t id) const;

  private:
    StringTableImage() = default;

    void* memory_ = nullptr;
    std::size_t size_ = 0;
    std::map<std::uint32_t, std::size_t> strings_;  // id -> byte offset of its first unit
};

}  // namespace sim
