// DrawTextW: lines of text in the device's system font, in the drawing context's colours
// (black on an opaque white background unless changed).
#include "sim/device/api_call.h"
#include "sim/gdi/device_font.h"
#include "sim/window/dialog_popup_events.h"
#include "sim/window/draw_target.h"

using namespace sim;

namespace {

// Sixteen characters are enough: "0x", at most eight digits and the terminator. DT_CALCRECT with
// DT_SINGLELINE gives "0x420".
std::string FormatText(UINT format) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%x", format);
    return buffer;
}

// One line as it shows: the '&' prefixes taken out, and the code point that one of them
// underlines.
struct ShownLine {
    std::u16string text;
    int underline = -1;
};

// Without DT_NOPREFIX a single '&' takes no room and underlines what follows it; "&&" shows
// one '&'.
ShownLine WithoutPrefixes(std::u16string_view line, UINT format) {
    ShownLine shown;
    if ((format & DT_NOPREFIX) != 0) {
        shown.text = line;
        return shown;
    }
    int codePoints = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char16_t unit = line[i];
        if (unit == u'&' && i + 1 < line.size()) {
            unit = line[++i];
            if (unit != u'&') shown.underline = codePoints;
        } else if (unit == u'&') {
            continue;  // a last '&' prefixes nothing
        }
        shown.text += unit;
        // The second unit of a surrogate pair is no code point of its own.
        if (unit < 0xDC00 || unit > 0xDFFF) ++codePoints;
    }
    return shown;
}

// Without DT_SINGLELINE each line feed (or carriage return and line feed) starts a new
// line, but a line feed at the very end starts none; other carriage returns take no room.
std::vector<std::u16string_view> Lines(std::u16string_view text, UINT format) {
    if ((format & DT_SINGLELINE) != 0) return {text};
    std::vector<std::u16string_view> lines;
    for (;;) {
        std::size_t end = text.find(u'\n');
        if (end == std::u16string_view::npos) {
            lines.push_back(text);
            break;
        }
        const std::size_t cut = end > 0 && text[end - 1] == u'\r' ? end - 1 : end;
        lines.push_back(text.substr(0, cut));
        text.remove_prefix(end + 1);
        if (text.empty()) break;
    }
    return lines;
}

// DT_WORDBREAK: a line ends after the last space that leaves it within the rectangle's
// width, the space counted; a word wider than the rectangle keeps a line of its own.
std::vector<ShownLine> Wrapped(const ShownLine& line, int width, const TextRenderer& font) {
    std::vector<ShownLine> wrapped;
    std::u16string_view rest = line.text;
    int underline = line.underline;
    while (!rest.empty()) {
        std::size_t fits = 0;  // units of `rest` on this line: at least its first word
        for (std::size_t end = 1; end < rest.size(); ++end) {
            if (rest[end] != u' ') continue;
            if (fits != 0 && font.Measure(rest.substr(0, end + 1)).width > width) break;
            fits = end + 1;
        }
        if (fits == 0 || font.Measure(rest).width <= width) fits = rest.size();
        ShownLine piece;
        piece.text = rest.substr(0, fits);
        const int codePoints = static_cast<int>(DecodeUtf16(piece.text).size());
        if (underline >= 0 && underline < codePoints) piece.underline = underline;
        if (underline >= 0) underline -= codePoints;
        wrapped.push_back(std::move(piece));
        rest.remove_prefix(fits);
    }
    if (wrapped.empty()) wrapped.push_back(ShownLine{});
    return wrapped;
}

// The lines that DrawTextW shows for `text` in `rect`.
std::vector<ShownLine> ShownLines(std::u16string_view text, const RECT& rect, UINT format,
                                  const TextRenderer& font) {
    std::vector<ShownLine> shown;
    const bool wrap = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
    for (std::u16string_view line : Lines(text, format)) {
        ShownLine plain = WithoutPrefixes(line, format);
        if (!wrap) {
            shown.push_back(std::move(plain));
            continue;
        }
        for (ShownLine& piece : Wrapped(plain, static_cast<int>(rect.right - rect.left), font)) {
            shown.push_back(std::move(piece));
        }
    }
    return shown;
}

}  // namespace

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    ApiCall call("DrawTextW");
    std::u16string_view view;
    if (text != nullptr && length >= -1) {
        view = length == -1 ? std::u16string_view(text)
                            : std::u16string_view(text, static_cast<std::size_t>(length));
    }
    call.Detail(HandleText(dc) + ", \"" + Narrow(std::u16string(view)) + "\", " +
                std::to_string(length) + ", " + RectText(rect) + ", " + FormatText(format));
    if (call.Failed(ERROR_INVALID_HANDLE)) return 0;
    Device& device = call.device();
    const GdiObject* context = device.GdiObjects().FindDc(dc);
    if (context == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (text == nullptr || rect == nullptr || length < -1) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const TextRenderer& font = DeviceFont(device.Config().profile.fontPixelSize);
    const int lineHeight = font.LineHeight();
    if (view.empty()) {
        // No text is one empty line; DT_CALCRECT makes the rectangle that line's.
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left;
            rect->bottom = rect->top + ((format & DT_SINGLELINE) != 0 ? lineHeight : 0);
        }
        return lineHeight;
    }

    const std::vector<ShownLine> lines = ShownLines(view, *rect, format, font);
    const int linesHeight = lineHeight * static_cast<int>(lines.size());
    if ((format & DT_CALCRECT) != 0) {
        int width = 0;
        for (const ShownLine& line : lines) width = std::max(width, font.Measure(line.text).width);
        rect->right = rect->left + width;
        rect->bottom = rect->top + linesHeight;
        return linesHeight;
    }
    if (!HasDrawTarget(device, dc)) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    NoteDrawnText(device, dc, view);
    TextStyle style{context->textColour, context->opaqueText, context->textBackground};
    int height = 0;
    DrawThrough(device, dc, [&](Surface& target) {
        if (lines.size() == 1) {
            style.underline = lines.front().underline;
            height = font.DrawLine(target, {rect->left, rect->top, rect->right, rect->bottom},
                                   lines.front().text, format, style);
            return;
        }
        int top = rect->top;
        for (const ShownLine& line : lines) {
            style.underline = line.underline;
            font.DrawLine(target, {rect->left, top, rect->right, rect->bottom}, line.text,
                          format & ~(DT_VCENTER | DT_BOTTOM), style);
            top += lineHeight;
        }
        height = linesHeight;
    });
    return height;
}
