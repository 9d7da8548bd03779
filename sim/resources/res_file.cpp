#include "sim/resources/res_file.h"

#include <cstdint>

#include "sim/resources/byte_reader.h"
#include "sim/text/unicode_text.h"

namespace sim {
namespace {

using std::to_string;

// The resource compiler stores names upper-cased; lookups fold the same way. ASCII and
// Latin-1 letters are folded, which covers every name a resource script can spell plainly.
constexpr size_t kFixedHeaderTail = 16;  // DataVersion .. Characteristics
constexpr size_t kSmallestHeader = 8 + 4 + 4 + kFixedHeaderTail;
constexpr size_t kStringsPerBlock = 16;

size_t AlignUp4(size_t value) {
    return (value + 3) & ~size_t(3);
}

// Reads a type or name field: 0xFFFF and an ordinal, or a zero-terminated UTF-16 name.
std::optional<ResourceKey> ReadKey(ByteReader& header, const char* what, std::string* error) {
    const size_t start = header.Offset();
    uint16_t first = 0;
    if (!header.Word(&first)) {
        return ParseFailure(error, start, std::string(what) + " runs past the end of the header");
    }
    if (first == 0xFFFF) {
        uint16_t ordinal = 0;
        if (!header.Word(&ordinal)) {
            return ParseFailure(error, start,
                                std::string(what) + " ordinal runs past the end of the header");
        }
        return ResourceKey::Number(ordinal);
    }
    if (first == 0) return ParseFailure(error, start, std::string(what) + " is an empty name");
    std::u16string rest;
    if (!header.String(&rest)) {
        return ParseFailure(error, start,
                            std::string(what) + " has no terminator within the header");
    }
    return ResourceKey::Name(char16_t(first) + rest);
}

bool AllZero(std::span<const uint8_t> bytes, size_t base, std::string* error) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 0) {
            ParseFailure(error, base + i, "padding byte is not zero");
            return false;
        }
    }
    return true;
}

struct ParsedEntry {
    ResourceEntry entry;
    size_t next = 0;  // offset of the following entry
};

std::optional<ParsedEntry> ParseEntry(std::span<const uint8_t> image, size_t at,
                                      std::string* error) {
    const size_t left = image.size() - at;
    ByteReader sizes(image.subspan(at), at);
    uint32_t dataSize = 0, headerSize = 0;
    if (!sizes.Dword(&dataSize) || !sizes.Dword(&headerSize)) {
        return ParseFailure(error, at,
                            "truncated entry header: " + to_string(left) +
                                " bytes left, the data and header sizes need 8");
    }
    if (headerSize < kSmallestHeader) {
        return ParseFailure(
            error, at + 4,
            "header size " + to_string(headerSize) + " is below the smallest possible header (32)");
    }
    if (headerSize % 4 != 0) {
        return ParseFailure(error, at + 4,
                            "header size " + to_string(headerSize) + " is not a multiple of 4");
    }
    if (headerSize > left) {
        return ParseFailure(error, at,
                            "header of " + to_string(headerSize) +
                                " bytes runs past the end of the file (" + to_string(left) +
                                " bytes left)");
    }

    ByteReader header(image.subspan(at, headerSize), at);
    header.Skip(8);
    std::optional<ResourceKey> type = ReadKey(header, "resource type", error);
    if (!type) return std::nullopt;
    std::optional<ResourceKey> name = ReadKey(header, "resource name", error);
    if (!name) return std::nullopt;

    const size_t namesEnd = header.Position();
    const size_t padding = AlignUp4(namesEnd) - namesEnd;
    if (header.Remaining() < padding + kFixedHeaderTail) {
        return ParseFailure(error, at + 4,
                            "header size " + to_string(headerSize) +
                                " is too small for its fields (" +
                                to_string(AlignUp4(namesEnd) + kFixedHeaderTail) + " bytes)");
    }
    if (header.Remaining() > padding + kFixedHeaderTail) {
        return ParseFailure(error, at + 4,
                            "header size " + to_string(headerSize) +
                                " is larger than its fields (" +
                                to_string(AlignUp4(namesEnd) + kFixedHeaderTail) + " bytes)");
    }
    if (!AllZero(image.subspan(at + namesEnd, padding), at + namesEnd, error)) return std::nullopt;
    header.Skip(padding);

    uint32_t dataVersion = 0, version = 0, characteristics = 0;
    uint16_t memoryFlags = 0, language = 0;
    header.Dword(&dataVersion);
    header.Word(&memoryFlags);
    header.Word(&language);
    header.Dword(&version);
    header.Dword(&characteristics);

    const size_t dataStart = at + headerSize;
    if (dataSize > image.size() - dataStart) {
        return ParseFailure(
            error, at,
            "data of " + to_string(dataSize) + " bytes runs past the end of the file (" +
                to_string(image.size() - dataStart) + " bytes left after the header)");
    }
    const size_t dataEnd = dataStart + dataSize;
    const size_t next = AlignUp4(dataEnd);
    if (next > image.size()) {
        return ParseFailure(error, dataEnd,
                            "the padding after the data runs past the end of the file");
    }
    if (!AllZero(image.subspan(dataEnd, next - dataEnd), dataEnd, error)) return std::nullopt;

    ParsedEntry parsed;
    parsed.entry.type = std::move(*type);
    parsed.entry.name = std::move(*name);
    parsed.entry.language = language;
    parsed.entry.memoryFlags = memoryFlags;
    parsed.entry.data = image.subspan(dataStart, dataSize);
    parsed.next = next;
    return parsed;
}

// An entry that ends at 32 has the smallest header and no data.
bool IsLeadingEmptyEntry(const ParsedEntry& parsed) {
    return parsed.next == kSmallestHeader && parsed.entry.type == ResourceKey::Number(0) &&
           parsed.entry.name == ResourceKey::Number(0);
}

// A string block: up to 16 strings, each a 16-bit length and that many UTF-16 units.
bool DecodeStringBlock(const ResourceEntry& entry, size_t base, std::vector<std::u16string>* out,
                       std::string* error) {
    ByteReader data(entry.data, base);
    while (out->size() < kStringsPerBlock && data.Remaining() > 0) {
        const size_t start = data.Offset();
        uint16_t length = 0;
        if (!data.Word(&length)) {
            ParseFailure(error, start, "string table ends inside a string's length");
            return false;
        }
        if (data.Remaining() < size_t(length) * 2) {
            ParseFailure(error, start,
                         "string of " + to_string(length) +
                             " characters runs past the end of its string table");
            return false;
        }
        std::u16string text;
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t unit = 0;
            data.Word(&unit);
            text.push_back(char16_t(unit));
        }
        out->push_back(std::move(text));
    }
    return true;
}

}  // namespace

ResourceKey ResourceKey::Number(uint16_t n) {
    ResourceKey key;
    key.isNumber = true;
    key.number = n;
    return key;
}

ResourceKey ResourceKey::Name(std::u16string_view n) {
    ResourceKey key;
    key.isNumber = false;
    key.name.reserve(n.size());
    for (char16_t c : n) key.name.push_back(FoldCase(c));
    return key;
}

ResourceKey ResourceKey::FromWin32(const char16_t* value) {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(value);
    if (bits < 0x10000) return Number(uint16_t(bits));
    std::u16string_view text(value);
    if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
        uint32_t number = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            number = number * 10 + uint32_t(c - u'0');
        }
        if (digits && number <= 0xFFFF) return Number(uint16_t(number));
    }
    return Name(text);
}

std::optional<ResourceFile> ResourceFile::Parse(std::span<const uint8_t> image,
                                                std::string* error) {
    if (image.empty()) {
        return ParseFailure(error, 0, "empty file: a resource file starts with an empty entry");
    }
    ResourceFile file;
    size_t at = 0;
    while (at < image.size()) {
        std::optional<ParsedEntry> parsed = ParseEntry(image, at, error);
        if (!parsed) return std::nullopt;
        if (at == 0) {
            if (!IsLeadingEmptyEntry(*parsed)) {
                return ParseFailure(error, 0,
                                    "not a 32-bit resource file: the first entry must be the "
                                    "empty 32-byte entry with type 0 and name 0");
            }
        } else {
            const ResourceEntry& entry = parsed->entry;
            if (entry.type == ResourceKey::Number(kResourceTypeString)) {
                if (!entry.name.isNumber || entry.name.number == 0 || entry.name.number > 4096) {
                    return ParseFailure(error, at,
                                        "string table entry is not named by a block number "
                                        "from 1 to 4096");
                }
                StringBlock block;
                block.block = entry.name.number;
                const size_t dataOffset = size_t(entry.data.data() - image.data());
                if (!DecodeStringBlock(entry, dataOffset, &block.strings, error)) {
                    return std::nullopt;
                }
                file.stringBlocks_.push_back(std::move(block));
            }
            file.entries_.push_back(std::move(parsed->entry));
        }
        at = parsed->next;
    }
    return file;
}

const ResourceEntry* ResourceFile::Find(const ResourceKey& type, const ResourceKey& name) const {
    for (const ResourceEntry& entry : entries_) {
        if (entry.type == type && entry.name == name) return &entry;
    }
    return nullptr;
}

std::optional<std::u16string_view> ResourceFile::String(uint32_t id) const {
    // As the platform's LoadString does, only the low 16 bits of the id count.
    const uint16_t low = uint16_t(id);
    const uint16_t block = uint16_t((low >> 4) + 1);
    const size_t index = low & 15;
    for (const StringBlock& candidate : stringBlocks_) {
        if (candidate.block != block) continue;
        if (index >= candidate.strings.size()) return std::nullopt;
        return std::u16string_view(candidate.strings[index]);
    }
    return std::nullopt;
}

}  // namespace sim
