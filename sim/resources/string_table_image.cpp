#include "sim/resources/string_table_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace sim {

namespace {

constexpr std::uint32_t kStringsPerBlock = 16;

void* MapLow(std::size_t size) {
#ifdef MAP_32BIT
    void* low = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (low != MAP_FAILED) return low;
#endif
    void* anywhere =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return anywhere == MAP_FAILED ? nullptr : anywhere;
}

}  // namespace

std::shared_ptr<const StringTableImage> StringTableImage::Build(const ResourceFile& resources) {
    std::map<std::uint32_t, std::size_t> strings;
    std::vector<char16_t> units;
    for (const ResourceEntry& entry : resources.Entries()) {
        // Blocks 1 to 4096 hold the strings 0 to 65535 (ResourceFile::Parse refuses a string
        // table named otherwise); the first of a language counts.
        const std::uint32_t block = entry.name.number;
        if (!entry.type.isNumber || entry.type.number != kResourceTypeString ||
            strings.contains((block - 1) * kStringsPerBlock)) {
            continue;
        }
        for (std::uint32_t i = 0; i < kStringsPerBlock; ++i) {
            const std::uint32_t id = (block - 1) * kStringsPerBlock + i;
            const std::u16string_view text = resources.String(id).value_or(u"");
            units.push_back(static_cast<char16_t>(text.size()));
            strings[id] = units.size() * sizeof(char16_t);
            units.insert(units.end(), text.begin(), text.end());
            units.push_back(0);
        }
    }
    const std::size_t size = std::max<std::size_t>(units.size() * sizeof(char16_t), 1);
    void* memory = MapLow(size);
    if (memory == nullptr) return nullptr;
    if (!units.empty()) std::memcpy(memory, units.data(), units.size() * sizeof(char16_t));
    ::mprotect(memory, size, PROT_READ);
    // An image always holds its memory.
    std::shared_ptr<StringTableImage> image(new StringTableImage());
    image->memory_ = memory;
    image->size_ = size;
    image->strings_ = std::move(strings);
    return image;
}

StringTableImage::~StringTableImage() {
    ::munmap(memory_, size_);
}

const char16_t* StringTableImage::Find(std::uint32_t id) const {
    const auto it = strings_.find(id & 0xFFFF);
    if (it == strings_.end()) return nullptr;
    return reinterpret_cast<const char16_t*>(static_cast<const std::uint8_t*>(memory_) +
                                             it->second);
}

}  // namespace sim
