// One line of text drawn with FreeType, placed the way the platform's
// DrawTextW places a single line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "sim/gdi/surface.h"

namespace sim {

// The DrawTextW format flags this renderer honours (the platform's values).
// Without a horizontal flag the line starts at rect.left; without a vertical
// flag its top is at rect.top. The vertical flags count only together with
// kDtSingleLine, as on the platform.
constexpr unsigned kDtCenter = 0x1;
constexpr unsigned kDtRight = 0x2;
constexpr unsigned kDtVCenter = 0x4;
constexpr unsigned kDtBottom = 0x8;
constexpr unsigned kDtSingleLine = 0x20;
constexpr unsigned kDtNoClip = 0x100;

struct TextExtent {
    int width = 0;   // sum of the advances, whole pixels
    int height = 0;  // the line box: ascent + descent
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

struct TextStyle {
    Rgb colour = kBlack;
    // Opaque: the line's box (its extent at the drawn position) is first
    // filled with background, like the platform's OPAQUE background mode.
    bool opaque = false;
    Rgb background = kWhite;
    // The code point drawn underlined (DrawTextW's '&' prefix), or none.
    int underline = -1;
};

class TextRenderer {
  public:
    // A phone's system font: about 12 pixels per em on a 176-pixel-wide screen.
    static constexpr int kDefaultPixelSize = 12;

    // pixelSize is the em height in pixels (1..256). A font that cannot be
    // loaded leaves the renderer not ready: Error() says why, Measure gives
    // {0, 0} and DrawLine draws nothing and returns 0.
    explicit TextRenderer(const std::filesystem::path& fontFile, int pixelSize = kDefaultPixelSize);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool IsReady() const { return font_ != nullptr; }
    const std::string& Error() const { return error_; }

    int PixelSize() const { return pixelSize_; }
    // Whole pixels above and below the baseline; LineHeight is their sum.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineHeight() const { return ascent_ + descent_; }

    // Width and height of text drawn on one line (UTF-16; a lone surrogate
    // counts as U+FFFD; control characters take no room).
    TextExtent Measure(std::u16string_view text) const;

    // Draws text as one line inside rect, placed by format (flags above;
    // others are ignored), clipped to rect unless kDtNoClip, always to clip
    // and to the surface. Antialiased coverage is blended over what is there.
    // Returns what DrawTextW returns: the line height, or with kDtVCenter or
    // kDtBottom the offset from rect.top to the bottom of the drawn line.
    int DrawLine(Surface& surface, const ClipRect& rect, std::u16string_view text, unsigned format,
                 const TextStyle& style = {}, const ClipRect& clip = ClipRect::Unbounded()) const;

  private:
    struct FontState;  // FreeType's library, face and glyph cache

    int pixelSize_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    std::string error_;
    // One FreeType library per renderer; FreeType objects are not thread-safe.
    mutable std::mutex mutex_;
    std::unique_ptr<FontState> font_;  // null when not ready
};

// UTF-16 to code points; unpaired surrogates become U+FFFD.
std::u32string DecodeUtf16(std::u16string_view text);

}  // namespace sim
