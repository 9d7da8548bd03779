// Reader of a compiled resource file (.res): the entries of a whole image, looked up by type
// and name the way the platform's resource functions look them up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A resource type or name: a number, or a name compared without regard to case (stored
// upper-cased, as the resource compiler stores it). Its copies, moves and comparison are the
// compiler's, inlined into each caller.
struct ResourceKey {  // GCOVR_EXCL_BR_LINE
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string name;

    static ResourceKey Number(uint16_t n);
    static ResourceKey Name(std::u16string_view n);
    // From a Win32 LPCWSTR: a pointer value below 0x10000 is a number (IS_INTRESOURCE);
    // "#123" is the number 123; anything else (including a malformed "#") is a name.
    static ResourceKey FromWin32(const char16_t* value);

    bool operator==(const ResourceKey&) const = default;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint16_t memoryFlags = 0;
    std::span<const uint8_t> data;  // points into the parsed image
};

// Resource types by number.
inline constexpr uint16_t kResourceTypeBitmap = 2;
inline constexpr uint16_t kResourceTypeIcon = 3;
inline constexpr uint16_t kResourceTypeMenu = 4;
inline constexpr uint16_t kResourceTypeDialog = 5;
inline constexpr uint16_t kResourceTypeString = 6;
inline constexpr uint16_t kResourceTypeRcdata = 10;
inline constexpr uint16_t kResourceTypeGroupIcon = 14;

class ResourceFile {
  public:
    // Parses `image`, which must outlive the ResourceFile. On failure returns nullopt and, when
    // `error` is given, sets it to a message naming the offset and what was wrong. String
    // tables are checked here too, so String() never meets a malformed block.
    static std::optional<ResourceFile> Parse(std::span<const uint8_t> image, std::string* error);

    // Every entry after the leading empty one, in file order.
    const std::vector<ResourceEntry>& Entries() const { return entries_; }

    // The first entry with this type and name, in any language; null when there is none.
    const ResourceEntry* Find(const ResourceKey& type, const ResourceKey& name) const;

    // String `id`: index id & 15 of string block (id >> 4) + 1. Nullopt when the block is
    // missing or ends before the string; an empty string is returned as empty. The view lives
    // as long as this ResourceFile.
    std::optional<std::u16string_view> String(uint32_t id) const;

  private:
    std::vector<ResourceEntry> entries_;
    // String blocks decoded at parse time (the image need not be aligned for char16_t), one
    // per RT_STRING entry in entry order; a block may hold fewer than 16 strings.
    struct StringBlock {
        uint16_t block = 0;
        std::vector<std::u16string> strings;
    };
    std::vector<StringBlock> stringBlocks_;
};

}  // namespace sim
