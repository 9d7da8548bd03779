// Bounds-checked little-endian reading of resource data, shared by the resource parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim {

class ByteReader {
  public:
    // `base` is the offset of bytes[0] within the file, so positions can be reported as file
    // offsets.
    explicit ByteReader(std::span<const uint8_t> bytes, size_t base = 0)
        : bytes_(bytes), base_(base) {}

    size_t Position() const { return pos_; }        // within `bytes`
    size_t Offset() const { return base_ + pos_; }  // within the file
    size_t Remaining() const { return bytes_.size() - pos_; }

    bool Word(uint16_t* out) {
        if (Remaining() < 2) return false;
        *out = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }

    bool Dword(uint32_t* out) {
        uint16_t low = 0, high = 0;
        if (Remaining() < 4) return false;
        Word(&low);
        Word(&high);
        *out = uint32_t(low) | uint32_t(high) << 16;
        return true;
    }

    bool Skip(size_t count) {
        if (Remaining() < count) return false;
        pos_ += count;
        return true;
    }

    // The units of a zero-terminated UTF-16 string, terminator consumed; false (and nothing
    // consumed) when the terminator is missing before the end.
    bool String(std::u16string* out) {
        std::u16string text;
        for (size_t at = pos_; at + 1 < bytes_.size(); at += 2) {
            const char16_t unit = char16_t(bytes_[at] | bytes_[at + 1] << 8);
            if (unit == 0) {
                *out = std::move(text);
                pos_ = at + 2;
                return true;
            }
            text.push_back(unit);
        }
        return false;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t base_ = 0;
    size_t pos_ = 0;
};

// Sets *error (when given) to "offset N (0xN): what" and gives the parser's failure result.
inline std::nullopt_t ParseFailure(std::string* error, size_t offset, std::string_view what) {
    if (error != nullptr) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "offset %zu (0x%zx): ", offset, offset);
        *error = prefix;
        error->append(what);
    }
    return std::nullopt;
}

}  // namespace sim
