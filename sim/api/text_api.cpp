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

// Without DT_SINGLELINE each line feed starts a new line; carriage returns take no room.
std::vector<std::u16string_view> Lines(std::u16string_view text, UINT format) {
    if ((format & DT_SINGLELINE) != 0) return {text};
    std::vector<std::u16string_view> lines;
    for (;;) {
        // The pieces are views into the caller's text. A line feed at the end adds an empty last
        // line: "a\nb\n" gives "a", "b" and "", and so counts as three lines in the height.
        std::size_t end = text.find(u'\n');
        lines.push_back(text.substr(0, end));
        if (end == std::u16string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    ApiCall call("DrawTextW");
    std::u16string_view view;
    // For null text or a length below -1 the view stays empty, so the call can be logged before
    // those arguments are refused.
    if (text != nullptr && length >= -1) {
        view = length == -1 ? std::u16string_view(text)
                            : std::u16string_view(text, static_cast<std::size_t>(length));
    }
    call.Detail(HandleText(dc) + ", \"" + Narrow(std::u16string(view)) + "\", " +
                std::to_string(length) + ", " + RectText(rect) + ", " + FormatText(format));
    if (call.Failed(ERROR_INVALID_HANDLE)) return 0;
    Device& device = call.device();
    const GdiObject* context = device.gdi.FindDc(dc);
    if (context == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (text == nullptr || rect == nullptr || length < -1) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Empty text leaves the rectangle as it was, even with DT_CALCRECT.
    if (view.empty()) return 0;

    const TextRenderer& font = DeviceFont(device.config.profile.fontPixelSize);
    const std::vector<std::u16string_view> lines = Lines(view, format);
    const int lineHeight = font.LineHeight();
    // Measuring moves only right and bottom. With left 10, top 5, a widest line of 40 and three
    // lines of 12, right becomes 50, bottom 41 and the result 36. It comes before the draw target
    // check, so a context without a target can still measure.
    if ((format & DT_CALCRECT) != 0) {
        int width = 0;
        for (std::u16string_view line : lines) width = std::max(width, font.Measure(line).width);
        rect->right = rect->left + width;
        rect->bottom = rect->top + lineHeight * static_cast<int>(lines.size());
        return lineHeight * static_cast<int>(lines.size());
    }
    if (DrawTargetOf(device, dc) == nullptr) {
        call.SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    NoteDrawnText(device, dc, view);
    const TextStyle style{context->textColour, context->opaqueText, context->textBackground};
    int height = 0;
    DrawThrough(device, dc, [&](Surface& target) {
        // A single line keeps its vertical alignment flags, and its height is what DrawLine
        // returns.
        if (lines.size() == 1) {
            height = font.DrawLine(target, {rect->left, rect->top, rect->right, rect->bottom}, view,
                                   format, style);
            return;
        }
        int top = rect->top;
        for (std::u16string_view line : lines) {
            // Each line's rectangle reaches down to the common bottom edge, so DT_BOTTOM or
            // DT_VCENTER would push the lines over one another. Without them, lines of 12 from top
            // 5 start at 5, 17 and 29.
            font.DrawLine(target, {rect->left, top, rect->right, rect->bottom}, line,
                          format & ~(DT_VCENTER | DT_BOTTOM), style);
            top += lineHeight;
        }
        height = lineHeight * static_cast<int>(lines.size());
    });
    return height;
}
