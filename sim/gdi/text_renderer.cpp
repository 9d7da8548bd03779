#include "sim/gdi/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace sim {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Glyph {
    FT_UInt index = 0;   // in the face, for kerning
    FT_Pos advance = 0;  // 26.6 fixed point
    int left = 0;        // bitmap offset from the pen position
    int top = 0;         // bitmap rows above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // width x rows, 0..255
};

int CeilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}
int RoundPixels(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

std::uint8_t Blend(std::uint8_t over, std::uint8_t under, unsigned alpha) {
    return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

Rgb BlendRgb(Rgb over, Rgb under, unsigned alpha) {
    return MakeRgb(Blend(RedOf(over), RedOf(under), alpha),
                   Blend(GreenOf(over), GreenOf(under), alpha),
                   Blend(BlueOf(over), BlueOf(under), alpha));
}

}  // namespace

struct TextRenderer::FontState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::unordered_map<char32_t, Glyph> glyphs;

    ~FontState() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Rendered once per code point; element references survive rehashing.
    const Glyph& GlyphFor(char32_t codePoint) {
        auto found = glyphs.find(codePoint);
        if (found != glyphs.end()) return found->second;
        Glyph glyph;
        if (codePoint >= 0x20 && codePoint != 0x7F) {
            glyph.index = FT_Get_Char_Index(face, codePoint);
            if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = face->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                glyph.advance = slot->advance.x;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256) {
                    glyph.left = slot->bitmap_left;
                    glyph.top = slot->bitmap_top;
                    glyph.width = static_cast<int>(bitmap.width);
                    glyph.rows = static_cast<int>(bitmap.rows);
                    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
                    for (int y = 0; y < glyph.rows; ++y) {
                        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
                        std::copy(
                            row, row + glyph.width,
                            glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
                    }
                }
            }
        }
        return glyphs.emplace(codePoint, std::move(glyph)).first->second;
    }

    FT_Pos Kerning(FT_UInt left, FT_UInt right) const {
        if (!FT_HAS_KERNING(face) || left == 0 || right == 0) return 0;
        FT_Vector delta{};
        if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
        return delta.x;
    }

    // Pen positions (26.6) of each code point, and the total advance.
    FT_Pos Layout(std::u32string_view text, std::vector<FT_Pos>* pens) {
        FT_Pos pen = 0;
        FT_UInt previous = 0;
        for (char32_t c : text) {
            const Glyph& glyph = GlyphFor(c);
            if (glyph.advance == 0 && glyph.coverage.empty()) {
                if (pens) pens->push_back(pen);
                continue;
            }
            pen += Kerning(previous, glyph.index);
            if (pens) pens->push_back(pen);
            pen += glyph.advance;
            previous = glyph.index;
        }
        return pen;
    }
};

std::u32string DecodeUtf16(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

TextRenderer::TextRenderer(const std::filesystem::path& fontFile, int pixelSize)
    : pixelSize_(pixelSize) {
    if (pixelSize < 1 || pixelSize > 256) {
        error_ = "font pixel size out of range: " + std::to_string(pixelSize);
        return;
    }
    auto font = std::make_unique<FontState>();
    if (FT_Init_FreeType(&font->library) != 0) {
        font->library = nullptr;
        error_ = "FreeType could not start";
        return;
    }
    if (FT_New_Face(font->library, fontFile.c_str(), 0, &font->face) != 0) {
        font->face = nullptr;
        error_ = "cannot load font " + fontFile.string();
        return;
    }
    if (!FT_IS_SCALABLE(font->face) || FT_Set_Pixel_Sizes(font->face, 0, pixelSize) != 0) {
        error_ =
            "font cannot be drawn at " + std::to_string(pixelSize) + " px: " + fontFile.string();
        return;
    }
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    ascent_ = CeilPixels(metrics.ascender);
    descent_ = CeilPixels(-metrics.descender);
    font_ = std::move(font);
}

TextRenderer::~TextRenderer() = default;

TextExtent TextRenderer::Measure(std::u16string_view text) const {
    if (!font_) return {};
    const std::u32string codePoints = DecodeUtf16(text);
    std::lock_guard lock(mutex_);
    return {CeilPixels(font_->Layout(codePoints, nullptr)), LineHeight()};
}

int TextRenderer::DrawLine(Surface& surface, const ClipRect& rect, std::u16string_view text,
                           unsigned format, const TextStyle& style, const ClipRect& clip) const {
    if (!font_) return 0;
    const std::u32string codePoints = DecodeUtf16(text);
    std::vector<FT_Pos> pens;
    pens.reserve(codePoints.size());

    std::lock_guard lock(mutex_);
    const FT_Pos advance = font_->Layout(codePoints, &pens);
    const int width = CeilPixels(advance);
    const int height = LineHeight();

    // 64-bit so that extreme rectangles cannot overflow the placement.
    using Wide = std::int64_t;
    Wide x = rect.left;
    if (format & kDtCenter) {
        x = rect.left + (Wide{rect.right} - rect.left - width) / 2;
    } else if (format & kDtRight) {
        x = Wide{rect.right} - width;
    }
    Wide y = rect.top;
    bool fromBottom = false;
    if (format & kDtSingleLine) {
        if (format & kDtVCenter) {
            y = rect.top + (Wide{rect.bottom} - rect.top - height) / 2;
            fromBottom = true;
        } else if (format & kDtBottom) {
            y = Wide{rect.bottom} - height;
            fromBottom = true;
        }
    }
    const int result = fromBottom ? static_cast<int>(y + height - rect.top) : height;

    ClipRect limit = Intersect(clip, surface.Bounds());
    if (!(format & kDtNoClip)) limit = Intersect(limit, rect);
    if (limit.IsEmpty()) return result;

    if (style.opaque) {
        const Wide left = std::max<Wide>(x, limit.left);
        const Wide right = std::min<Wide>(x + width, limit.right);
        const Wide top = std::max<Wide>(y, limit.top);
        const Wide bottom = std::min<Wide>(y + height, limit.bottom);
        if (left < right && top < bottom) {
            surface.Fill({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                          static_cast<int>(bottom)},
                         style.background);
        }
    }

    const Wide baseline = y + ascent_;
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        const Glyph& glyph = font_->GlyphFor(codePoints[i]);
        if (glyph.coverage.empty()) continue;
        const Wide originX = x + RoundPixels(pens[i]) + glyph.left;
        const Wide originY = baseline - glyph.top;
        // Visible part of the glyph's bitmap.
        const Wide left = std::max<Wide>(originX, limit.left);
        const Wide right = std::min<Wide>(originX + glyph.width, limit.right);
        const Wide top = std::max<Wide>(originY, limit.top);
        const Wide bottom = std::min<Wide>(originY + glyph.rows, limit.bottom);
        for (Wide py = top; py < bottom; ++py) {
            const std::uint8_t* coverage = glyph.coverage.data() + (py - originY) * glyph.width;
            auto row = surface.Row(static_cast<int>(py));
            for (Wide px = left; px < right; ++px) {
                const unsigned alpha = coverage[px - originX];
                if (alpha == 0) continue;
                Rgb& pixel = row[static_cast<std::size_t>(px)];
                pixel = alpha == 255 ? style.colour : BlendRgb(style.colour, pixel, alpha);
            }
        }
    }
    if (style.underline >= 0 && static_cast<std::size_t>(style.underline) < codePoints.size()) {
        const auto at = static_cast<std::size_t>(style.underline);
        const FT_Pos end = at + 1 < pens.size() ? pens[at + 1] : advance;
        const Wide underlineY = baseline + 1;
        const ClipRect line{static_cast<int>(std::max<Wide>(x + RoundPixels(pens[at]), limit.left)),
                            static_cast<int>(std::max<Wide>(underlineY, limit.top)),
                            static_cast<int>(std::min<Wide>(x + RoundPixels(end), limit.right)),
                            static_cast<int>(std::min<Wide>(underlineY + 1, limit.bottom))};
        if (!line.IsEmpty()) surface.Fill(line, style.colour);
    }
    return result;
}

}  // namespace sim
