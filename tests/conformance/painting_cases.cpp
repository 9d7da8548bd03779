// Painting: the update region, the paint bracket and its erasing through WM_ERASEBKGND, what
// DefWindowProcW does with the painting messages, and child windows drawn over their parent.
// Pixels are read back through window DCs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

// The colours that the stock brushes of the same names paint, in the form GetPixel returns them.
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kGray = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Negative because 0 is already a stock brush, WHITE_BRUSH. It differs from NULL_BRUSH, which is a
// real brush that paints nothing.
constexpr int kNoBrush = -1;

// What a window of the painting class does.
struct Behaviour {
    std::optional<LRESULT> eraseAnswer;  // none: DefWindowProcW erases
    int paintBrush = kNoBrush;           // a stock brush that WM_PAINT fills everything with
    bool defaultPaint = false;           // WM_PAINT goes to DefWindowProcW
    // Copied after EndPaint, so its hdc is good only for comparing and no longer for drawing.
    PAINTSTRUCT paint = {};              // the last paint's
};

// The painting messages of every painting window, in the order they came.
struct Painted {
    HWND window;
    UINT message;
    WPARAM wParam;
};
// Shared by all painting windows. Settle empties it, so what a case finds afterwards comes from
// its own steps; a case with several steps clears it in between.
std::vector<Painted> painted;
// The first message a window receives, while it is still being created, makes its entry with the
// defaults. A case changes the entry once it has the handle.
std::map<HWND, Behaviour> behaviours;

// Painting messages are recorded before anything is done with them. BeginPaint sends WM_ERASEBKGND
// back into this procedure, so a paint that erases is recorded as WM_PAINT followed by
// WM_ERASEBKGND.
LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_ERASEBKGND) {
        painted.push_back(Painted{window, message, wParam});
    }
    Behaviour& behaviour = behaviours[window];
    if (message == WM_ERASEBKGND && behaviour.eraseAnswer) return *behaviour.eraseAnswer;
    if (message == WM_PAINT && !behaviour.defaultPaint) {
        PAINTSTRUCT paint;
        // Filled with a pattern so that a field BeginPaint leaves unset doesn't look like a zero
        // it wrote.
        std::memset(&paint, 0xCC, sizeof(paint));
        HDC dc = BeginPaint(window, &paint);
        if (behaviour.paintBrush != kNoBrush) {
            // Far larger than any window here, so that only the clipping of the paint DC limits
            // what is filled.
            RECT everything = {-1000, -1000, 1000, 1000};
            FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(behaviour.paintBrush)));
        }
        EndPaint(window, &paint);
        // Stored once the bracket is closed, so cases can look at fErase, rcPaint and hdc after
        // UpdateWindow returns.
        behaviours[window].paint = paint;
        return 0;
    }
    // This also takes WM_ERASEBKGND when no answer is set and WM_PAINT when `defaultPaint` is on.
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window of a class with the stock brush `brush` as background (or none).
HWND CreatePaintingWindow(int brush, DWORD style, HWND parent, int x, int y, int width,
                          int height) {
    // The background belongs to the class and not to the window, so each brush needs a class of
    // its own.
    WCHAR className[] = TEXT("PaintingN");
    // Replaces the final N with the brush's number: GRAY_BRUSH is 2 and gives "Painting2". One
    // character is enough only for stock numbers up to 9.
    className[8] = static_cast<WCHAR>(brush == kNoBrush ? 'N' : '0' + brush);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PaintingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground =
        brush == kNoBrush ? nullptr : static_cast<HBRUSH>(GetStockObject(brush));
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);  // the first time; later calls find it registered
    return CreateWindowExW(0, className, TEXT("Painting"), style, x, y, width, height, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A shown top-level window, 100 x 100 at (0, 40).
HWND CreateShownWindow(int brush) {
    return CreatePaintingWindow(brush, WS_POPUP | WS_VISIBLE, nullptr, 0, 40, 100, 100);
}

bool NeedsPaint(HWND window) {
    // The last argument is FALSE so that asking sends no WM_ERASEBKGND, which would add to the
    // records and use up the pending erase.
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

// Paints the windows until none of them needs it, then forgets what they received.
bool Settle(std::initializer_list<HWND> windows) {
    // A window just shown is wholly invalid. UpdateWindow paints it at once, and the pump below
    // deals with whatever is still invalid after that.
    for (HWND window : windows) UpdateWindow(window);
    const bool settled = host::PumpUntil([&] {
        for (HWND window : windows) {
            if (NeedsPaint(window)) return false;
        }
        return true;
    });
    // The records are dropped even when the wait failed; the result tells the caller.
    painted.clear();
    return settled;
}

// Keeps the order of arrival, so a case can compare the result with an exact sequence.
std::vector<UINT> PaintedOf(HWND window) {
    std::vector<UINT> messages;
    for (const Painted& p : painted) {
        if (p.window == window) messages.push_back(p.message);
    }
    return messages;
}

COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    // Outside the area the DC covers GetPixel gives CLR_INVALID, which some cases check for.
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// Fills the whole client area at once, outside any paint.
void FillNow(HWND window, int brush) {
    // A DC from GetDC is not limited to the update region and leaves that region as it was. The
    // cases use this to lay down a colour that a later erase or paint visibly replaces.
    HDC dc = GetDC(window);
    RECT all = {0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(brush)));
    ReleaseDC(window, dc);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// When the rectangles match, the right side of || is skipped. Otherwise Fail reports the actual
// numbers, and the comma expression gives false so that CHECK fails as well. `actual` is evaluated
// several times and must have no side effects. The expected side is printed as it was written, so
// a table row shows its expressions and not their values.
#define CHECK_RECT(l, t, r, b, actual)                                                             \
    CHECK(SameRect(RECT{l, t, r, b}, actual) ||                                                    \
          (::conformance::Fail(                                                                    \
               __FILE__, __LINE__,                                                                 \
               #actual " is {" + std::to_string((actual).left) + "," +                             \
                   std::to_string((actual).top) + "," + std::to_string((actual).right) + "," +     \
                   std::to_string((actual).bottom) + "}, expected {" #l "," #t "," #r "," #b "}"), \
           false))

}  // namespace

// --- The paint bracket ----------------------------------------------------------------------

CONFORMANCE_CASE(Painting, BeginPaintSendsEraseBackgroundWithThePaintDc) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(window != nullptr);
    REQUIRE(Settle({window}));
    CHECK_EQ(TRUE, InvalidateRect(window, nullptr, TRUE));
    CHECK_EQ(TRUE, UpdateWindow(window));
    REQUIRE_EQ(2u, painted.size());
    CHECK_EQ(static_cast<UINT>(WM_PAINT), painted[0].message);
    CHECK_EQ(static_cast<UINT>(WM_ERASEBKGND), painted[1].message);
    const PAINTSTRUCT& paint = behaviours[window].paint;
    // The WPARAM of WM_ERASEBKGND is the DC to erase with, and it has to be the one BeginPaint
    // returned.
    CHECK_EQ(reinterpret_cast<WPARAM>(paint.hdc), painted[1].wParam);
    CHECK(paint.hdc != nullptr);
    // DefWindowProcW erased with the gray brush, so nothing is left for the window to erase.
    CHECK_EQ(FALSE, paint.fErase);
    CHECK_RECT(0, 0, 100, 100, paint.rcPaint);
    CHECK(!NeedsPaint(window));
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, InvalidatingWithoutEraseSendsNoEraseBackground) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    // Black differs from the class's gray, so a black pixel after the paint shows that no erase
    // took place.
    FillNow(window, BLACK_BRUSH);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    CHECK_EQ(FALSE, behaviours[window].paint.fErase);
    CHECK_EQ(kBlack, PixelOf(window, 50, 50));
    DestroyWindow(window);
}

// fErase says whether the window still has to erase: when WM_ERASEBKGND answered 0.
CONFORMANCE_CASE(Painting, FEraseTellsWhetherTheEraseWasLeftUndone) {
    struct EraseCase {
        int brush;
        std::optional<LRESULT> answer;
        BOOL fErase;
        COLORREF pixel;  // after a black fill and the paint
    };
    const EraseCase cases[] = {
        {GRAY_BRUSH, std::nullopt, FALSE, kGray},   // DefWindowProcW erased
        {GRAY_BRUSH, 1, FALSE, kBlack},             // the window says it erased
        {GRAY_BRUSH, 0, TRUE, kBlack},              // the window did not erase
        {NULL_BRUSH, std::nullopt, FALSE, kBlack},  // the null brush paints nothing
        {kNoBrush, std::nullopt, TRUE, kBlack},     // no brush: not erased, left to the window
        {LTGRAY_BRUSH, std::nullopt, FALSE, kLightGray},
    };
    // The black fill comes before each paint, so gray or light gray means DefWindowProcW erased
    // and black means nothing was drawn. In the third row the window answers 0: fErase stays TRUE
    // and the pixel stays black.
    for (const EraseCase& c : cases) {
        HWND window = CreateShownWindow(c.brush);
        REQUIRE(window != nullptr);
        REQUIRE(Settle({window}));
        FillNow(window, BLACK_BRUSH);
        // Set only after the window has settled, so its first paint still erases in the usual way.
        behaviours[window].eraseAnswer = c.answer;
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        CHECK(PaintedOf(window) == (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
        CHECK_EQ(c.fErase, behaviours[window].paint.fErase);
        CHECK_EQ(c.pixel, PixelOf(window, 50, 50));
        DestroyWindow(window);
    }
}

CONFORMANCE_CASE(Painting, DefWindowProcErasesWithTheClassBrushAndSaysSo) {
    struct BrushCase {
        int brush;
        LRESULT answer;
        COLORREF pixel;
    };
    // The answer says whether the class has a brush, not whether pixels changed: NULL_BRUSH gives
    // 1 and leaves the black, while no brush gives 0.
    const BrushCase cases[] = {
        {WHITE_BRUSH, 1, kWhite},
        {GRAY_BRUSH, 1, kGray},
        {NULL_BRUSH, 1, kBlack},
        {kNoBrush, 0, kBlack},
    };
    for (const BrushCase& c : cases) {
        HWND window = CreateShownWindow(c.brush);
        REQUIRE(window != nullptr);
        REQUIRE(Settle({window}));
        FillNow(window, BLACK_BRUSH);
        HDC dc = GetDC(window);
        // Called directly with a window DC, so no update region or paint bracket takes part.
        CHECK_EQ(c.answer, DefWindowProcW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
        ReleaseDC(window, dc);
        CHECK_EQ(c.pixel, PixelOf(window, 10, 90));
        DestroyWindow(window);
    }
}

CONFORMANCE_CASE(Painting, DefWindowProcPaintErasesAndValidates) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    FillNow(window, BLACK_BRUSH);
    // From here WM_PAINT goes to DefWindowProcW, which has to open and close the bracket itself.
    // If it did not validate the window, the UpdateWindow below would paint again.
    behaviours[window].defaultPaint = true;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    CHECK(!NeedsPaint(window));
    CHECK_EQ(kGray, PixelOf(window, 50, 50));
    painted.clear();
    UpdateWindow(window);
    CHECK(painted.empty());
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, UpdateWindowPaintsOnlyAWindowThatNeedsIt) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    CHECK_EQ(TRUE, UpdateWindow(window));
    CHECK(painted.empty());
    InvalidateRect(window, nullptr, TRUE);
    // Validating the whole window drops the request to erase along with the region.
    CHECK_EQ(TRUE, ValidateRect(window, nullptr));
    UpdateWindow(window);
    CHECK(painted.empty());
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    // The paint validated it.
    painted.clear();
    UpdateWindow(window);
    // UpdateWindow sends WM_PAINT directly, while the message loop produces it when the queue has
    // nothing else. Pumping for a while covers that second way too.
    host::PumpFor(50);
    CHECK(painted.empty());
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, BeginPaintOnAValidWindowPaintsNothing) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    PAINTSTRUCT paint;
    std::memset(&paint, 0xCC, sizeof(paint));
    // There is no update region, so the DC is real but clipped to nothing. The black fill below
    // has no effect, and the gray of the settled window stays.
    HDC dc = BeginPaint(window, &paint);
    REQUIRE(dc != nullptr);
    CHECK_EQ(dc, paint.hdc);
    CHECK_EQ(FALSE, paint.fErase);
    // The pattern put in beforehand shows that BeginPaint itself wrote this empty rectangle.
    CHECK_RECT(0, 0, 0, 0, paint.rcPaint);
    RECT all = {0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    CHECK_EQ(TRUE, EndPaint(window, &paint));
    CHECK(painted.empty());
    CHECK_EQ(kGray, PixelOf(window, 50, 50));
    DestroyWindow(window);
}

// --- The update region ----------------------------------------------------------------------

// rcPaint and GetUpdateRect give the bounds of the update region, within the client area.
CONFORMANCE_CASE(Painting, RcPaintIsTheBoundsOfTheUpdateRegion) {
    // Each row invalidates one or two rectangles, may validate one, and names the bounds expected.
    // {10, 10, 20, 20} and {40, 30, 50, 60} together give {10, 10, 50, 60}. Taking out the left
    // half moves the left edge to 50, but a hole in the middle leaves the bounds as they were.
    struct RegionCase {
        RECT invalid[2];
        // Rows with one rectangle leave the second all zero, and the count keeps it from being
        // passed on.
        int invalidCount;
        RECT valid;  // taken out again; empty for nothing
        RECT bounds;
    };
    const RegionCase cases[] = {
        {{{10, 10, 20, 20}}, 1, {}, {10, 10, 20, 20}},
        {{{10, 10, 20, 20}, {40, 30, 50, 60}}, 2, {}, {10, 10, 50, 60}},
        {{{-10, -10, 500, 500}}, 1, {}, {0, 0, 100, 100}},
        {{{20, 20, 10, 10}}, 1, {}, {10, 10, 20, 20}},                // corners swapped
        {{{0, 0, 100, 100}}, 1, {0, 0, 50, 100}, {50, 0, 100, 100}},  // the left half taken out
        {{{0, 0, 100, 100}}, 1, {20, 20, 30, 30}, {0, 0, 100, 100}},  // a hole
    };
    // One window serves all rows, because each row ends with a paint that leaves the region empty
    // for the next.
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    for (const RegionCase& c : cases) {
        for (int i = 0; i < c.invalidCount; ++i) InvalidateRect(window, &c.invalid[i], FALSE);
        if (c.valid.right > c.valid.left) ValidateRect(window, &c.valid);
        // Start values that no row expects, so a rectangle the call leaves untouched is noticed.
        // Below, the same values show that an empty region is written as zeros.
        RECT update = {1, 2, 3, 4};
        CHECK_EQ(TRUE, GetUpdateRect(window, &update, FALSE));
        CHECK_RECT(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom, update);
        UpdateWindow(window);
        const RECT& paint = behaviours[window].paint.rcPaint;
        CHECK_RECT(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom, paint);
        RECT after = {1, 2, 3, 4};
        CHECK_EQ(FALSE, GetUpdateRect(window, &after, FALSE));
        CHECK_RECT(0, 0, 0, 0, after);
    }
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, AnEmptyRectangleInvalidatesNothing) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    // Zero wide although 4 high, which is enough to make it empty.
    RECT empty = {5, 5, 5, 9};
    CHECK_EQ(TRUE, InvalidateRect(window, &empty, TRUE));
    // Wholly outside the 100 x 100 client area, so nothing is left after clipping. Both calls
    // still report success.
    RECT outside = {200, 200, 300, 300};
    CHECK_EQ(TRUE, InvalidateRect(window, &outside, TRUE));
    CHECK(!NeedsPaint(window));
    DestroyWindow(window);
}

// The erase is asked for the window, not for a part: any part asked erases the whole region,
// and only a region that empties drops it.
CONFORMANCE_CASE(Painting, TheEraseGoesWithTheWholeRegion) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    FillNow(window, BLACK_BRUSH);
    RECT erased = {0, 0, 10, 10};
    RECT notErased = {50, 50, 60, 60};
    InvalidateRect(window, &erased, TRUE);
    InvalidateRect(window, &notErased, FALSE);
    // Takes out the very part that asked for the erase. The request stays with the remaining
    // region, so (55, 55) turns gray although its part was invalidated without erase, and (5, 5)
    // keeps its black.
    ValidateRect(window, &erased);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    CHECK_EQ(kGray, PixelOf(window, 55, 55));
    CHECK_EQ(kBlack, PixelOf(window, 5, 5));

    painted.clear();
    InvalidateRect(window, &erased, TRUE);
    // Here the region becomes empty before the second part is added, so the request to erase is
    // dropped and that part is painted without one.
    ValidateRect(window, &erased);
    InvalidateRect(window, &notErased, FALSE);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    DestroyWindow(window);
}

// The erase and the paint DC reach only the update region, not its bounds.
CONFORMANCE_CASE(Painting, EraseAndPaintDrawOnlyInTheUpdateRegion) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    FillNow(window, BLACK_BRUSH);
    RECT first = {0, 0, 10, 10};
    RECT second = {50, 50, 60, 60};
    // The two parts have the bounds {0, 0, 60, 60}. The point (30, 30) lies within them but in
    // neither part, so it must stay black.
    InvalidateRect(window, &first, TRUE);
    InvalidateRect(window, &second, TRUE);
    UpdateWindow(window);
    CHECK_EQ(kGray, PixelOf(window, 5, 5));
    CHECK_EQ(kBlack, PixelOf(window, 30, 30));
    CHECK_EQ(kGray, PixelOf(window, 55, 55));

    behaviours[window].paintBrush = WHITE_BRUSH;  // fills everything it may
    // The procedure now fills from -1000 to 1000, yet only this square may turn white: (45, 45) is
    // just past its edge at 40 and stays black.
    RECT middle = {20, 20, 40, 40};
    InvalidateRect(window, &middle, FALSE);
    UpdateWindow(window);
    CHECK_EQ(kWhite, PixelOf(window, 30, 30));
    CHECK_EQ(kGray, PixelOf(window, 5, 5));
    CHECK_EQ(kBlack, PixelOf(window, 45, 45));
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, GetUpdateRectWithEraseErasesAtOnce) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    FillNow(window, BLACK_BRUSH);
    InvalidateRect(window, nullptr, TRUE);
    RECT update = {};
    // TRUE sends WM_ERASEBKGND from within this call. It uses up the erase but not the region, so
    // the window still needs a paint.
    CHECK_EQ(TRUE, GetUpdateRect(window, &update, TRUE));
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_ERASEBKGND});
    CHECK_EQ(kGray, PixelOf(window, 50, 50));
    CHECK(NeedsPaint(window));
    painted.clear();
    // The erase has been done already, so this paint must not send it a second time.
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    CHECK_EQ(FALSE, behaviours[window].paint.fErase);

    // An erase answered 0 there still shows in the paint's fErase.
    behaviours[window].eraseAnswer = 0;
    InvalidateRect(window, nullptr, TRUE);
    // The answer 0 is remembered: the paint that follows sends no further WM_ERASEBKGND but
    // reports fErase as TRUE.
    GetUpdateRect(window, &update, TRUE);
    painted.clear();
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    CHECK_EQ(TRUE, behaviours[window].paint.fErase);
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, AHiddenWindowIsNeverInvalidAndAllInvalidOnceShown) {
    HWND window = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP, nullptr, 0, 40, 100, 100);
    REQUIRE(window != nullptr);
    // The call succeeds, but a hidden window has no visible area that could become invalid.
    CHECK_EQ(TRUE, InvalidateRect(window, nullptr, TRUE));
    CHECK(!NeedsPaint(window));
    UpdateWindow(window);
    CHECK(painted.empty());
    // Shows the window without activating it. It is now invalid as a whole, background included,
    // whatever was asked while it was hidden.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RECT update = {};
    CHECK_EQ(TRUE, GetUpdateRect(window, &update, FALSE));
    CHECK_RECT(0, 0, 100, 100, update);
    REQUIRE(host::PumpUntil([&] { return !NeedsPaint(window); }));
    CHECK_EQ(kGray, PixelOf(window, 50, 50));
    DestroyWindow(window);
}

// --- Child windows ---------------------------------------------------------------------------

CONFORMANCE_CASE(Painting, ChildrenShowOverTheirParentWithinIt) {
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
    // At (80, 80) and 40 wide and high, it reaches 20 past its parent's edge at 100 both ways, so
    // only its first 20 x 20 pixels show.
    HWND beyond = CreatePaintingWindow(LTGRAY_BRUSH, WS_CHILD | WS_VISIBLE, parent, 80, 80, 40, 40);
    HWND hidden = CreatePaintingWindow(WHITE_BRUSH, WS_CHILD, parent, 60, 10, 20, 20);
    REQUIRE(parent != nullptr && child != nullptr && beyond != nullptr && hidden != nullptr);
    REQUIRE(Settle({parent, child, beyond}));
    CHECK_EQ(kGray, PixelOf(parent, 5, 5));
    // Read through the parent's DC, which shows what is on top at that point: the child at (10,
    // 10).
    CHECK_EQ(kBlack, PixelOf(parent, 15, 15));
    CHECK_EQ(kBlack, PixelOf(child, 0, 0));
    CHECK_EQ(kLightGray, PixelOf(parent, 90, 90));
    CHECK_EQ(kGray, PixelOf(parent, 65, 15));  // the hidden child is not there
    // Outside the parent's client area a window DC reads nothing.
    CHECK_EQ(CLR_INVALID, PixelOf(parent, 100, 50));
    // The child is 30 wide, so x = 30 is the first column outside it, although the parent goes on
    // there.
    CHECK_EQ(CLR_INVALID, PixelOf(child, 30, 5));
    // The part of the child beyond its parent is not to be painted.
    InvalidateRect(beyond, nullptr, FALSE);
    RECT update = {};
    GetUpdateRect(beyond, &update, FALSE);
    CHECK_RECT(0, 0, 20, 20, update);
    DestroyWindow(parent);
}

// Siblings that clip each other show in their order: the first created on top.
CONFORMANCE_CASE(Painting, OverlappingSiblingsShowTheFirstCreatedOnTop) {
    // WS_CLIPSIBLINGS keeps a window from drawing over siblings above it. Without it, whichever
    // sibling painted last would cover the other.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND first = CreatePaintingWindow(BLACK_BRUSH, style, parent, 10, 10, 30, 30);
    HWND second = CreatePaintingWindow(WHITE_BRUSH, style, parent, 30, 30, 30, 30);
    REQUIRE(Settle({parent, first, second}));
    // The two overlap from 30 to 40 both ways, so (35, 35) belongs to both and (55, 55) to the
    // second alone.
    CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
    CHECK_EQ(kWhite, PixelOf(parent, 55, 55));
    // Painting the one below again does not bring it up.
    InvalidateRect(second, nullptr, TRUE);
    UpdateWindow(second);
    CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
    DestroyWindow(parent);
}

namespace {

// What (x, y) of the screen shows once the windows have been brought to the screen.
COLORREF ScreenPixelOnceShown(int x, int y, COLORREF expected) {
    COLORREF pixel = CLR_INVALID;
    host::PumpUntil([&] {
        HDC screen = GetDC(nullptr);
        pixel = GetPixel(screen, x, y);
        ReleaseDC(nullptr, screen);
        return pixel == expected;
    });
    return pixel;
}

}  // namespace

// A window's DC draws on its children unless the window clips them: the parent and its
// children share the pixels of the screen, and what was drawn last shows. A hidden child
// clips nothing.
CONFORMANCE_CASE(Painting, AParentDrawsOverItsChildrenUnlessItClipsThem) {
    struct Case {
        DWORD style;
        COLORREF overChild;  // what the child's place shows after the parent filled everything
    };
    for (const Case& c : {Case{0, kGray}, Case{WS_CLIPCHILDREN, kBlack}}) {
        HWND parent = CreatePaintingWindow(WHITE_BRUSH, WS_POPUP | WS_VISIBLE | c.style, nullptr, 0,
                                           40, 100, 100);
        HWND child =
            CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
        HWND hidden = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD, parent, 60, 10, 20, 20);
        REQUIRE(parent != nullptr && child != nullptr && hidden != nullptr);
        REQUIRE(Settle({parent, child}));
        CHECK_EQ(kBlack, PixelOf(parent, 15, 15));
        FillNow(parent, GRAY_BRUSH);
        const std::string style = c.style == 0 ? "without WS_CLIPCHILDREN" : "WS_CLIPCHILDREN";
        if (!CHECK_EQ(c.overChild, PixelOf(parent, 15, 15))) {
            conformance::Fail(__FILE__, __LINE__, style);
        }
        CHECK_EQ(c.overChild, PixelOf(child, 5, 5));
        CHECK_EQ(c.overChild, ScreenPixelOnceShown(15, 55, c.overChild));
        CHECK_EQ(kGray, PixelOf(parent, 5, 5));
        CHECK_EQ(kGray, PixelOf(parent, 65, 15));  // where the hidden child lies
        DestroyWindow(parent);
    }
}

// A child's DC draws on the siblings in front of it unless it clips its siblings; the one in
// front never draws on those behind it.
CONFORMANCE_CASE(Painting, ALowerSiblingDrawsOverTheSiblingsInFrontUnlessItClipsThem) {
    struct Case {
        DWORD style;         // of the sibling behind
        COLORREF onOverlap;  // what the overlap shows after the sibling behind filled itself
    };
    for (const Case& c : {Case{0, kGray}, Case{WS_CLIPSIBLINGS, kBlack}}) {
        HWND parent = CreateShownWindow(WHITE_BRUSH);
        HWND front =
            CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
        HWND behind = CreatePaintingWindow(LTGRAY_BRUSH, WS_CHILD | WS_VISIBLE | c.style, parent,
                                           30, 30, 30, 30);
        REQUIRE(parent != nullptr && front != nullptr && behind != nullptr);
        REQUIRE(Settle({parent, front, behind}));
        // The one in front painted again shows whole, whatever the one behind did.
        InvalidateRect(front, nullptr, TRUE);
        UpdateWindow(front);
        CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
        CHECK_EQ(kLightGray, PixelOf(parent, 55, 55));
        FillNow(behind, GRAY_BRUSH);
        const std::string style = c.style == 0 ? "without WS_CLIPSIBLINGS" : "WS_CLIPSIBLINGS";
        if (!CHECK_EQ(c.onOverlap, PixelOf(parent, 35, 35))) {
            conformance::Fail(__FILE__, __LINE__, style);
        }
        CHECK_EQ(c.onOverlap, PixelOf(front, 25, 25));
        CHECK_EQ(c.onOverlap, PixelOf(behind, 5, 5));
        CHECK_EQ(c.onOverlap, ScreenPixelOnceShown(35, 75, c.onOverlap));
        CHECK_EQ(kGray, PixelOf(parent, 55, 55));
        // The one in front draws only on itself, over the one behind.
        FillNow(front, WHITE_BRUSH);
        CHECK_EQ(kWhite, PixelOf(behind, 5, 5));
        CHECK_EQ(kGray, PixelOf(behind, 15, 15));
        CHECK_EQ(kWhite, PixelOf(parent, 5, 5));  // the parent's own pixel, left as it was
        DestroyWindow(parent);
    }
}

// A parent's invalid area reaches its children, and theirs, unless it clips its children;
// UpdateWindow paints the parent, then its children, front first.
CONFORMANCE_CASE(Painting, InvalidatingAParentReachesItsChildrenUnlessItClipsThem) {
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND first = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
    HWND inner = CreatePaintingWindow(WHITE_BRUSH, WS_CHILD | WS_VISIBLE, first, 5, 5, 10, 10);
    HWND second = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 50, 50, 30, 30);
    REQUIRE(Settle({parent, first, inner, second}));
    // Each window sees this area in its own coordinates. `first` starts at (10, 10), which leaves
    // {0, 0, 10, 10}; `inner` starts 5 further in, which leaves {0, 0, 5, 5}. `second` starts at
    // 50 and is not touched.
    RECT part = {0, 0, 20, 20};
    InvalidateRect(parent, &part, TRUE);
    RECT update = {};
    CHECK_EQ(TRUE, GetUpdateRect(first, &update, FALSE));
    CHECK_RECT(0, 0, 10, 10, update);
    CHECK_EQ(TRUE, GetUpdateRect(inner, &update, FALSE));
    CHECK_RECT(0, 0, 5, 5, update);
    CHECK(!NeedsPaint(second));
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
    std::vector<HWND> order;
    for (const Painted& p : painted) {
        if (p.message == WM_PAINT) order.push_back(p.window);
    }
    // `inner` is painted before `second`: the walk finishes one child with everything inside it
    // before it goes to the next.
    CHECK(order == (std::vector<HWND>{parent, first, inner, second}));
    // ValidateRect reaches them the same way.
    InvalidateRect(parent, nullptr, TRUE);
    ValidateRect(parent, nullptr);
    CHECK(!NeedsPaint(first));
    CHECK(!NeedsPaint(inner));
    DestroyWindow(parent);

    // With WS_CLIPCHILDREN the area under the children is not part of what the parent paints, so
    // invalidating the parent leaves them alone.
    HWND clipping = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                         nullptr, 0, 40, 100, 100);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, clipping, 10, 10, 30, 30);
    REQUIRE(Settle({clipping, child}));
    InvalidateRect(clipping, nullptr, TRUE);
    CHECK(NeedsPaint(clipping));
    CHECK(!NeedsPaint(child));
    // UpdateWindow still goes down to a child that needs painting.
    ValidateRect(clipping, nullptr);
    // Only the child is invalid now, so UpdateWindow has to pass over the valid parent and still
    // reach it.
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(clipping);
    CHECK(PaintedOf(child) == (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    CHECK(PaintedOf(clipping).empty());
    DestroyWindow(clipping);
}

CONFORMANCE_CASE(Painting, AChildOfAHiddenParentIsInvalidOnlyOnceTheParentShows) {
    HWND parent = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP, nullptr, 0, 40, 100, 100);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
    REQUIRE(parent != nullptr && child != nullptr);
    // The child has WS_VISIBLE itself, but under a hidden parent it does not show, so there is
    // nothing to invalidate.
    InvalidateRect(child, nullptr, TRUE);
    CHECK(!NeedsPaint(child));
    // Showing the parent brings the child into view too, and the child becomes invalid as a whole
    // without a call of its own.
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    RECT update = {};
    CHECK_EQ(TRUE, GetUpdateRect(child, &update, FALSE));
    CHECK_RECT(0, 0, 30, 30, update);
    REQUIRE(host::PumpUntil([&] { return !NeedsPaint(parent) && !NeedsPaint(child); }));
    CHECK_EQ(kBlack, PixelOf(parent, 15, 15));
    DestroyWindow(parent);
}

// --- A window that is gone -------------------------------------------------------------------

CONFORMANCE_CASE(Painting, AGoneWindowHasNothingToPaint) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(window != nullptr);
    DestroyWindow(window);
    PAINTSTRUCT paint;
    std::memset(&paint, 0xCC, sizeof(paint));
    CHECK(BeginPaint(window, &paint) == nullptr);
    // The pattern is still there, so BeginPaint did not touch the structure when it failed. The
    // cast cuts the value to the width of a pointer, which keeps the comparison right in 32-bit
    // builds.
    CHECK_EQ(reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0xCCCCCCCCCCCCCCCCull)), paint.hdc);
    CHECK_EQ(TRUE, EndPaint(window, &paint));  // always nonzero
    CHECK_EQ(FALSE, InvalidateRect(window, nullptr, TRUE));
    CHECK_EQ(FALSE, ValidateRect(window, nullptr));
    RECT update = {1, 2, 3, 4};
    CHECK_EQ(FALSE, GetUpdateRect(window, &update, FALSE));
    // The failing call leaves the caller's rectangle as it was, whereas an empty region of a live
    // window is written as zeros.
    CHECK_RECT(1, 2, 3, 4, update);
    CHECK(GetDC(window) == nullptr);
}

// No window given: every window is to be painted again, its background erased at once.
CONFORMANCE_CASE(Painting, InvalidatingNoWindowInvalidatesEveryWindowAndErasesAtOnce) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, window, 10, 10, 30, 30);
    REQUIRE(window != nullptr && child != nullptr);
    REQUIRE(Settle({window, child}));
    // FALSE asks for no erase, but with a null window the backgrounds are erased regardless, and
    // before the call returns. The regions stay, so both windows still wait for their WM_PAINT.
    CHECK_EQ(TRUE, InvalidateRect(nullptr, nullptr, FALSE));
    CHECK((PaintedOf(window) == std::vector<UINT>{WM_ERASEBKGND}));
    CHECK((PaintedOf(child) == std::vector<UINT>{WM_ERASEBKGND}));
    RECT update = {};
    CHECK_EQ(TRUE, GetUpdateRect(window, &update, FALSE));
    CHECK_RECT(0, 0, 100, 100, update);
    CHECK_EQ(TRUE, GetUpdateRect(child, &update, FALSE));
    CHECK_RECT(0, 0, 30, 30, update);
    DestroyWindow(window);
}

// A child that hides or moves away leaves its parent to paint what it covered.
CONFORMANCE_CASE(Painting, TheParentPaintsWhatAChildNoLongerCovers) {
    struct Case {
        const char* what;
        // Run on the settled child. Afterwards the parent has to be invalid where the child was.
        std::function<void(HWND)> uncover;
    };
    const Case cases[] = {
        {"hidden", [](HWND child) { ShowWindow(child, SW_HIDE); }},
        {"moved",
         [](HWND child) {
             // The flags make the call ignore the zero size and the null window for the order, so
             // only the position changes.
             SetWindowPos(child, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"destroyed", [](HWND child) { DestroyWindow(child); }},
    };
    for (const Case& c : cases) {
        HWND parent = CreateShownWindow(GRAY_BRUSH);
        HWND child =
            CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
        REQUIRE(parent != nullptr && child != nullptr);
        REQUIRE(Settle({parent, child}));
        c.uncover(child);
        RECT update = {};
        // The rectangle check alone would not say which row failed, so a failure here also reports
        // what was done to the child.
        if (!CHECK_EQ(TRUE, GetUpdateRect(parent, &update, FALSE))) {
            conformance::Fail(__FILE__, __LINE__, std::string("the child ") + c.what);
        }
        // The child's old place: 30 x 30 from (10, 10). When it moves to (50, 50) its new place is
        // not included.
        CHECK_RECT(10, 10, 40, 40, update);
        // Only the parent is waited for, because in the last row the child no longer exists.
        REQUIRE(Settle({parent}));
        CHECK_EQ(kGray, PixelOf(parent, 15, 15));
        DestroyWindow(parent);
    }
}

// --- Drawing contexts ---------------------------------------------------------------------

// The colour and mode setters refuse what is no DC as an invalid handle; a mode that is none
// is an invalid parameter and changes nothing.
CONFORMANCE_CASE(DrawingContext, SettersRefuseWhatIsNoDc) {
    constexpr DWORD kUntouched = 0xDEADBEEF;
    for (HDC notDc : {static_cast<HDC>(nullptr), reinterpret_cast<HDC>(std::uintptr_t{0xBAD0})}) {
        SetLastError(kUntouched);
        CHECK_EQ(CLR_INVALID, SetTextColor(notDc, kGray));
        CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
        SetLastError(kUntouched);
        CHECK_EQ(CLR_INVALID, SetBkColor(notDc, kGray));
        CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
        SetLastError(kUntouched);
        CHECK_EQ(0, SetBkMode(notDc, TRANSPARENT));
        CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
    }
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(window != nullptr);
    HDC dc = GetDC(window);
    REQUIRE(dc != nullptr);
    for (int mode : {0, 3}) {
        SetLastError(kUntouched);
        CHECK_EQ(0, SetBkMode(dc, mode));
        CHECK_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
    SetLastError(kUntouched);
    CHECK_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT));
    CHECK_EQ(TRANSPARENT, SetBkMode(dc, OPAQUE));
    CHECK_EQ(kUntouched, GetLastError());
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// --- Text ---------------------------------------------------------------------------------

namespace {

struct Measured {
    int result;
    RECT rect;
};

// DrawTextW with DT_CALCRECT from a rectangle at (10, 20), `width` wide.
Measured Measure(HDC dc, LPCWSTR text, UINT format, int width = 1000, int length = -1) {
    Measured measured{0, {10, 20, 10 + width, 500}};
    measured.result = DrawTextW(dc, text, length, &measured.rect, format | DT_CALCRECT);
    return measured;
}

int WidthOf(HDC dc, LPCWSTR text) {
    return Measure(dc, text, DT_SINGLELINE | DT_NOPREFIX).rect.right - 10;
}

}  // namespace

// Each line feed (or carriage return and line feed) starts a line, but a last one starts
// none; the rectangle is as wide as the widest line.
CONFORMANCE_CASE(DrawText, LinesAreCountedWithoutAFinalLineFeed) {
    HDC dc = GetDC(nullptr);
    REQUIRE(dc != nullptr);
    const int line = Measure(dc, TEXT("ab"), 0).result;
    REQUIRE(line > 0);
    const int ab = WidthOf(dc, TEXT("ab"));
    const int abcd = WidthOf(dc, TEXT("abcd"));
    struct Lines {
        LPCWSTR text;
        int lines;
        int width;
    };
    const Lines cases[] = {
        {TEXT("ab"), 1, ab},     {TEXT("ab\n"), 1, ab},         {TEXT("ab\ncd"), 2, ab},
        {TEXT("ab\n\n"), 2, ab}, {TEXT("ab\r\nabcd"), 2, abcd}, {TEXT("abcd\nab\n"), 2, abcd},
        {TEXT("\n"), 1, 0},
    };
    for (const Lines& c : cases) {
        const Measured measured = Measure(dc, c.text, 0);
        bool right = CHECK_EQ(c.lines * line, measured.result);
        right &= CHECK_EQ(20 + c.lines * line, measured.rect.bottom);
        right &= CHECK_EQ(10 + c.width, measured.rect.right);
        right &= CHECK_EQ(10, measured.rect.left) && CHECK_EQ(20, measured.rect.top);
        if (!right) conformance::Fail(__FILE__, __LINE__, "(of " + conformance::Show(c.text) + ")");
    }
    ReleaseDC(nullptr, dc);
}

// DT_WORDBREAK ends a line after the last space that keeps it within the rectangle, and
// that space counts in its width; a word wider than the rectangle keeps a line of its own.
CONFORMANCE_CASE(DrawText, WordBreakWrapsAtTheRectanglesWidth) {
    HDC dc = GetDC(nullptr);
    REQUIRE(dc != nullptr);
    const int line = Measure(dc, TEXT("one"), 0).result;
    const int oneTwo = WidthOf(dc, TEXT("one two "));
    const int one = WidthOf(dc, TEXT("one "));
    const int two = WidthOf(dc, TEXT("two "));
    const int three = WidthOf(dc, TEXT("three"));
    const int all = WidthOf(dc, TEXT("one two three"));
    struct Wrap {
        int width;
        int lines;
        int right;
    };
    const Wrap cases[] = {
        {1000, 1, all},                                // room for everything
        {all - 1, 2, std::max(oneTwo, three)},         // "one two " and "three"
        {oneTwo, 2, std::max(oneTwo, three)},          // "one two " just fits
        {oneTwo - 1, 3, std::max({one, two, three})},  // its space does not
        {1, 3, std::max({one, two, three})},           // a word a line
    };
    for (const Wrap& c : cases) {
        const Measured measured = Measure(dc, TEXT("one two three"), DT_WORDBREAK, c.width);
        bool right = CHECK_EQ(c.lines * line, measured.result);
        right &= CHECK_EQ(20 + c.lines * line, measured.rect.bottom);
        right &= CHECK_EQ(10 + c.right, measured.rect.right);
        if (!right) {
            conformance::Fail(__FILE__, __LINE__, "(of width " + std::to_string(c.width) + ")");
        }
    }
    // Without DT_WORDBREAK nothing wraps.
    CHECK_EQ(line, Measure(dc, TEXT("one two three"), 0, 1).result);
    CHECK_EQ(10 + all, Measure(dc, TEXT("one two three"), 0, 1).rect.right);
    ReleaseDC(nullptr, dc);
}

// No text is still one line, of no width; DT_CALCRECT gives it no height but with
// DT_SINGLELINE.
CONFORMANCE_CASE(DrawText, EmptyTextIsOneLineOfNoWidth) {
    HDC dc = GetDC(nullptr);
    REQUIRE(dc != nullptr);
    const int line = Measure(dc, TEXT("a"), 0).result;
    REQUIRE(line > 0);
    RECT drawn = {10, 20, 100, 200};
    CHECK_EQ(line, DrawTextW(dc, TEXT(""), -1, &drawn, 0));
    CHECK_EQ(line, DrawTextW(dc, TEXT("abc"), 0, &drawn, 0));
    CHECK_RECT(10, 20, 100, 200, drawn);
    const Measured lines = Measure(dc, TEXT(""), 0, 90);
    CHECK_EQ(line, lines.result);
    CHECK_RECT(10, 20, 10, 20, lines.rect);
    const Measured single = Measure(dc, TEXT(""), DT_SINGLELINE, 90);
    CHECK_EQ(line, single.result);
    CHECK_RECT(10, 20, 10, 20 + line, single.rect);
    ReleaseDC(nullptr, dc);
}

// Without DT_NOPREFIX a single '&' takes no room (it underlines the next character) and
// "&&" shows one '&'.
CONFORMANCE_CASE(DrawText, APrefixTakesNoRoomAndTwoShowOne) {
    HDC dc = GetDC(nullptr);
    REQUIRE(dc != nullptr);
    const int a = WidthOf(dc, TEXT("a"));
    const int ab = WidthOf(dc, TEXT("ab"));
    const int aAndB = WidthOf(dc, TEXT("a&b"));
    const int andA = WidthOf(dc, TEXT("&a"));
    REQUIRE(andA > a);
    struct Prefix {
        LPCWSTR text;
        int width;
    };
    const Prefix cases[] = {
        {TEXT("&a"), a},
        {TEXT("a&b"), ab},
        {TEXT("a&&b"), aAndB},
        {TEXT("&&a"), andA},
    };
    for (const Prefix& c : cases) {
        for (UINT format : {UINT{DT_SINGLELINE}, UINT{0}}) {
            if (!CHECK_EQ(10 + c.width, Measure(dc, c.text, format).rect.right)) {
                conformance::Fail(__FILE__, __LINE__, "(of " + conformance::Show(c.text) + ")");
            }
        }
    }
    CHECK_EQ(10 + andA, Measure(dc, TEXT("&a"), DT_NOPREFIX).rect.right);
    ReleaseDC(nullptr, dc);
}

// --- Block copies -----------------------------------------------------------------------------

namespace {

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kGreen = RGB(0, 0x80, 0);

// Fills the pixel at (x, y) of the DC with `colour`.
void PaintPixel(HDC dc, int x, int y, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT pixel = {x, y, x + 1, y + 1};
    FillRect(dc, &pixel, brush);
    DeleteObject(brush);
}

}  // namespace

// A new memory DC holds a 1 x 1 monochrome bitmap, black; copied into a colour DC its black
// is the destination's text colour and its white the destination's background colour.
CONFORMANCE_CASE(Blit, AMemoryDcsDefaultBitmapIsMonochrome) {
    HWND window = CreateShownWindow(WHITE_BRUSH);
    REQUIRE(window != nullptr);
    REQUIRE(Settle({window}));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    REQUIRE(dc != nullptr && memory != nullptr);
    CHECK_EQ(kBlack, GetPixel(memory, 0, 0));
    CHECK_EQ(CLR_INVALID, GetPixel(memory, 1, 0));
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    CHECK_EQ(TRUE, BitBlt(dc, 10, 10, 1, 1, memory, 0, 0, SRCCOPY));
    CHECK_EQ(kRed, GetPixel(dc, 10, 10));
    // The memory DC's own colours play no part.
    SetTextColor(memory, kGreen);
    SetBkColor(memory, kGreen);
    CHECK_EQ(TRUE, BitBlt(memory, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    CHECK_EQ(kWhite, GetPixel(memory, 0, 0));
    CHECK_EQ(TRUE, BitBlt(dc, 11, 10, 1, 1, memory, 0, 0, SRCCOPY));
    CHECK_EQ(kBlue, GetPixel(dc, 11, 10));
    // Only the one pixel there is.
    CHECK_EQ(TRUE, BitBlt(dc, 20, 20, 5, 5, memory, 0, 0, SRCCOPY));
    CHECK_EQ(kBlue, GetPixel(dc, 20, 20));
    CHECK_EQ(kWhite, GetPixel(dc, 21, 20));
    CHECK_EQ(kWhite, GetPixel(dc, 20, 21));
    DeleteDC(memory);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// Copied into the monochrome bitmap, a pixel is white when it has the source DC's background
// colour, and black otherwise.
CONFORMANCE_CASE(Blit, IntoAMonochromeBitmapWhiteIsTheSourcesBackground) {
    HWND window = CreateShownWindow(WHITE_BRUSH);
    REQUIRE(window != nullptr);
    REQUIRE(Settle({window}));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    REQUIRE(dc != nullptr && memory != nullptr);
    PaintPixel(dc, 10, 10, kGray);
    struct Into {
        int sourceX;  // 10: gray, 50: white
        COLORREF background;
        COLORREF pixel;
    };
    const Into cases[] = {
        {10, kWhite, kBlack}, {10, kGray, kWhite}, {50, kWhite, kWhite},
        {50, kGray, kBlack},  {10, kRed, kBlack},
    };
    for (const Into& c : cases) {
        SetBkColor(dc, c.background);
        SetTextColor(dc, c.background);  // the text colour plays no part
        bool right = CHECK_EQ(TRUE, BitBlt(memory, 0, 0, 1, 1, dc, c.sourceX, 10, SRCCOPY));
        right &= CHECK_EQ(c.pixel, GetPixel(memory, 0, 0));
        if (!right) {
            conformance::Fail(__FILE__, __LINE__,
                              "(from x " + std::to_string(c.sourceX) + ", background " +
                                  conformance::Show(std::uint64_t{c.background}) + ")");
        }
    }
    DeleteDC(memory);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// Every raster operation combines the destination, the source and the DC's brush bit by bit.
CONFORMANCE_CASE(Blit, RasterOperationsCombineDestinationSourceAndBrush) {
    constexpr DWORD kDestinationOnly = 0x00AA0029;  // leaves the destination as it is
    constexpr DWORD kPatternInvert = 0x005A0049;    // PATINVERT: brush xor destination
    struct Operation {
        const char* name;
        DWORD rop;
        bool source;  // uses the source
        COLORREF pixel;
    };
    // Gray destination, red source, green brush.
    const Operation operations[] = {
        {"SRCCOPY", SRCCOPY, true, kRed},
        {"BLACKNESS", BLACKNESS, false, kBlack},
        {"WHITENESS", WHITENESS, false, kWhite},
        {"DSTINVERT", DSTINVERT, false, RGB(0x7F, 0x7F, 0x7F)},
        {"PATCOPY", PATCOPY, false, kGreen},
        {"PATINVERT", kPatternInvert, false, RGB(0x80, 0x00, 0x80)},
        {"NOTSRCCOPY", NOTSRCCOPY, true, RGB(0x00, 0xFF, 0xFF)},
        {"SRCINVERT", SRCINVERT, true, RGB(0x7F, 0x80, 0x80)},
        {"SRCAND", SRCAND, true, RGB(0x80, 0x00, 0x00)},
        {"SRCPAINT", SRCPAINT, true, RGB(0xFF, 0x80, 0x80)},
        {"destination", kDestinationOnly, false, kGray},
    };
    HWND window = CreateShownWindow(WHITE_BRUSH);
    REQUIRE(window != nullptr);
    REQUIRE(Settle({window}));
    HDC dc = GetDC(window);
    REQUIRE(dc != nullptr);
    HBRUSH green = CreateSolidBrush(kGreen);
    SelectObject(dc, green);
    PaintPixel(dc, 50, 50, kRed);
    for (const Operation& operation : operations) {
        // Once with a source, and for the operations without one also with no source DC.
        for (bool withSource : {true, false}) {
            if (!withSource && operation.source) continue;
            PaintPixel(dc, 10, 10, kGray);
            SetLastError(0xDEADBEEF);
            bool right = CHECK_EQ(
                TRUE, BitBlt(dc, 10, 10, 1, 1, withSource ? dc : nullptr, 50, 50, operation.rop));
            right &= CHECK_EQ(0xDEADBEEFu, GetLastError());
            right &= CHECK_EQ(operation.pixel, GetPixel(dc, 10, 10));
            right &= CHECK_EQ(kWhite, GetPixel(dc, 11, 10));  // only the block changes
            right &= CHECK_EQ(kRed, GetPixel(dc, 50, 50));
            if (!right) {
                conformance::Fail(__FILE__, __LINE__,
                                  std::string("(of ") + operation.name +
                                      (withSource ? ")" : ", without a source)"));
            }
        }
    }
    // An operation that reads a source needs one.
    SetLastError(0xDEADBEEF);
    CHECK_EQ(FALSE, BitBlt(dc, 10, 10, 1, 1, nullptr, 0, 0, SRCCOPY));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(green);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// --- A change of size ---------------------------------------------------------------------

namespace {

// A window of a painting class with the class style `classStyle`.
HWND CreateStyledWindow(UINT classStyle, DWORD style, HWND parent, int x, int y) {
    WCHAR className[] = TEXT("SizedN");
    className[5] = static_cast<WCHAR>('0' + classStyle);
    WNDCLASSW windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = PaintingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);  // the first time; later calls find it registered
    return CreateWindowExW(0, className, TEXT("Sized"), style, x, y, 100, 100, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// What grows is to be painted, not what was there already; what shrinks or moves needs no
// paint. CS_HREDRAW and CS_VREDRAW make the whole window invalid on a change of width or
// of height; SWP_NOREDRAW makes nothing invalid.
CONFORMANCE_CASE(Painting, ASizeChangeInvalidatesWhatItAdds) {
    constexpr UINT kSize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    constexpr UINT kMove = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    struct Change {
        const char* what;
        UINT classStyle;
        int x, y, width, height;
        UINT flags;
        RECT update;  // empty: none
    };
    const Change changes[] = {
        {"wider", 0, 0, 0, 120, 100, kSize, {100, 0, 120, 100}},
        {"taller", 0, 0, 0, 100, 120, kSize, {0, 100, 100, 120}},
        {"wider and taller", 0, 0, 0, 120, 130, kSize, {0, 0, 120, 130}},
        {"narrower", 0, 0, 0, 80, 100, kSize, {}},
        {"smaller", 0, 0, 0, 80, 70, kSize, {}},
        {"moved", 0, 10, 50, 0, 0, kMove, {}},
        {"moved and wider", 0, 10, 50, 120, 100, SWP_NOZORDER | SWP_NOACTIVATE, {100, 0, 120, 100}},
        {"wider, no redraw", 0, 0, 0, 120, 100, kSize | SWP_NOREDRAW, {}},
        {"wider, CS_HREDRAW", CS_HREDRAW, 0, 0, 120, 100, kSize, {0, 0, 120, 100}},
        {"narrower, CS_HREDRAW", CS_HREDRAW, 0, 0, 80, 100, kSize, {0, 0, 80, 100}},
        {"taller, CS_HREDRAW", CS_HREDRAW, 0, 0, 100, 120, kSize, {0, 100, 100, 120}},
        {"taller, CS_VREDRAW", CS_VREDRAW, 0, 0, 100, 120, kSize, {0, 0, 100, 120}},
        {"shorter, CS_VREDRAW", CS_VREDRAW, 0, 0, 100, 80, kSize, {0, 0, 100, 80}},
        {"wider, CS_VREDRAW", CS_VREDRAW, 0, 0, 120, 100, kSize, {100, 0, 120, 100}},
        {"wider, CS_HREDRAW, no redraw", CS_HREDRAW, 0, 0, 120, 100, kSize | SWP_NOREDRAW, {}},
    };
    for (const Change& c : changes) {
        HWND window = CreateStyledWindow(c.classStyle, WS_POPUP | WS_VISIBLE, nullptr, 0, 40);
        REQUIRE(window != nullptr);
        REQUIRE(Settle({window}));
        SetWindowPos(window, nullptr, c.x, c.y, c.width, c.height, c.flags);
        RECT update = {1, 2, 3, 4};
        const bool needed = GetUpdateRect(window, &update, FALSE) != FALSE;
        const bool expected = c.update.right > c.update.left;
        bool right = CHECK(expected == needed);
        if (expected && needed) {
            right &=
                CHECK_RECT(c.update.left, c.update.top, c.update.right, c.update.bottom, update);
        }
        if (!right) conformance::Fail(__FILE__, __LINE__, std::string("(") + c.what + ")");
        DestroyWindow(window);
    }
}

// A child that moves, in its parent or with it, has nothing to paint.
CONFORMANCE_CASE(Painting, AMovedChildHasNothingToPaint) {
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND child = CreateStyledWindow(0, WS_CHILD | WS_VISIBLE, parent, 10, 10);
    REQUIRE(parent != nullptr && child != nullptr);
    SetWindowPos(child, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    REQUIRE(Settle({parent, child}));
    SetWindowPos(child, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(!NeedsPaint(child));
    CHECK(NeedsPaint(parent));  // where the child was
    REQUIRE(Settle({parent, child}));
    SetWindowPos(parent, nullptr, 5, 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(!NeedsPaint(child));
    CHECK(!NeedsPaint(parent));
    DestroyWindow(parent);
}

// A moved child takes its pixels along, even those no paint of its own made; its old place is
// its parent's to paint.
CONFORMANCE_CASE(Painting, AMovedChildTakesItsPixelsAlong) {
    HWND parent = CreateShownWindow(WHITE_BRUSH);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
    REQUIRE(parent != nullptr && child != nullptr);
    REQUIRE(Settle({parent, child}));
    HDC dc = GetDC(child);
    RECT corner = {0, 0, 10, 10};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(child, dc);
    SetWindowPos(child, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK_EQ(kGray, PixelOf(child, 5, 5));
    CHECK_EQ(kBlack, PixelOf(child, 20, 20));
    CHECK_EQ(kGray, PixelOf(parent, 55, 55));
    REQUIRE(Settle({parent, child}));
    CHECK_EQ(kWhite, PixelOf(parent, 15, 15));
    CHECK_EQ(kGray, PixelOf(child, 5, 5));
    DestroyWindow(parent);
}

// A child brought in front of its siblings paints again what they covered of it.
CONFORMANCE_CASE(Painting, AChildBroughtToTheFrontPaintsWhatItsSiblingsCovered) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    HWND parent = CreateShownWindow(WHITE_BRUSH);
    HWND front = CreatePaintingWindow(BLACK_BRUSH, style, parent, 10, 10, 30, 30);
    HWND behind = CreatePaintingWindow(GRAY_BRUSH, style, parent, 30, 30, 30, 30);
    REQUIRE(parent != nullptr && front != nullptr && behind != nullptr);
    REQUIRE(Settle({parent, front, behind}));
    CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
    SetWindowPos(behind, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CHECK(!NeedsPaint(front));
    RECT update = {};
    CHECK_EQ(TRUE, GetUpdateRect(behind, &update, FALSE));
    CHECK_RECT(0, 0, 10, 10, update);
    REQUIRE(Settle({parent, front, behind}));
    CHECK_EQ(kGray, PixelOf(parent, 35, 35));
    DestroyWindow(parent);
}

// A thin border lies around the client area, which starts a pixel in on each side.
CONFORMANCE_CASE(Painting, ABorderLiesAroundTheClientArea) {
    HWND window = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, 0,
                                       40, 100, 60);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, window, 0, 0, 10, 10);
    REQUIRE(window != nullptr && child != nullptr);
    REQUIRE(Settle({window, child}));
    CHECK_EQ(kBlack, PixelOf(window, 0, 0));
    CHECK_EQ(kGray, PixelOf(window, 97, 57));
    CHECK_EQ(CLR_INVALID, PixelOf(window, 98, 57));
    HDC screen = GetDC(nullptr);
    REQUIRE(screen != nullptr);
    CHECK_EQ(kBlack, GetPixel(screen, 1, 41));
    CHECK_EQ(kBlack, GetPixel(screen, 10, 50));
    CHECK_EQ(kGray, GetPixel(screen, 11, 51));
    CHECK_EQ(kGray, GetPixel(screen, 98, 98));
    // In the system's colour for window frames, which is a matter of the colour scheme
    // (black on the device, 0x9E9E9E on Wine): the same all round, and not the client's.
    const COLORREF border = GetPixel(screen, 0, 40);
    CHECK(border != kGray && border != CLR_INVALID);
    CHECK_EQ(border, GetPixel(screen, 99, 99));
    CHECK_EQ(border, GetPixel(screen, 50, 40));
    CHECK_EQ(border, GetPixel(screen, 0, 70));
    // A child's thin border is drawn in the same colour, where the child's parent reads it too.
    HWND bordered = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE | WS_BORDER, window, 50,
                                         20, 20, 20);
    REQUIRE(bordered != nullptr);
    REQUIRE(Settle({window, bordered}));
    CHECK(host::PumpUntil([&] { return GetPixel(screen, 51, 61) == border; }));
    CHECK_EQ(border, GetPixel(screen, 70, 80));
    CHECK_EQ(kBlack, GetPixel(screen, 52, 62));
    CHECK_EQ(border, PixelOf(window, 50, 20));
    CHECK_EQ(kBlack, PixelOf(bordered, 0, 0));
    CHECK_EQ(kBlack, PixelOf(bordered, 17, 17));
    CHECK_EQ(kGray, PixelOf(window, 71, 41));
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}

namespace {

// How many pixels of the top-left 40 x 30 of the window are not white.
int InkOf(HWND window) {
    HDC dc = GetDC(window);
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) ink += GetPixel(dc, x, y) != kWhite ? 1 : 0;
    }
    ReleaseDC(window, dc);
    return ink;
}

// Draws `text` in black at the window's top left, over white.
void DrawBlackText(HWND window, LPCWSTR text, UINT format) {
    FillNow(window, WHITE_BRUSH);
    HDC dc = GetDC(window);
    SetTextColor(dc, kBlack);
    SetBkMode(dc, TRANSPARENT);
    RECT rect = {0, 0, 100, 100};
    DrawTextW(dc, text, -1, &rect, format);
    ReleaseDC(window, dc);
}

}  // namespace

// The character after a single '&' is drawn underlined: more ink than without the prefix,
// and the same as without it under DT_NOPREFIX of the plain text.
CONFORMANCE_CASE(DrawText, APrefixUnderlinesTheNextCharacter) {
    HWND window = CreateShownWindow(WHITE_BRUSH);
    REQUIRE(window != nullptr);
    REQUIRE(Settle({window}));
    DrawBlackText(window, TEXT("a"), DT_SINGLELINE);
    const int plain = InkOf(window);
    REQUIRE(plain > 0);
    DrawBlackText(window, TEXT("&a"), DT_SINGLELINE);
    const int underlined = InkOf(window);
    CHECK(underlined > plain);
    DrawBlackText(window, TEXT("&&"), DT_SINGLELINE);
    const int ampersand = InkOf(window);
    DrawBlackText(window, TEXT("&"), DT_SINGLELINE | DT_NOPREFIX);
    CHECK_EQ(ampersand, InkOf(window));
    DestroyWindow(window);
}

// --- The screen -----------------------------------------------------------------------------

namespace {

// The phone's screen and Wine's virtual desktop for the cases are both 240 x 320.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

COLORREF ScreenPixel(int x, int y) {
    HDC dc = GetDC(nullptr);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return pixel;
}

}  // namespace

// A topmost window shows in front of every other window, down to the bottom of the screen:
// there, in front of a bar that a window owns, as a soft-key bar is owned; and it stays in
// front of both once the bar's owner is brought forward again. (Wine under Xvfb without a
// window manager then raises the owner's X window over the others on the screen, so the
// second look is at the z-order, not at the pixels.)
CONFORMANCE_CASE(Painting, ATopmostWindowShowsInFrontOfABarAtTheBottomOfTheScreen) {
    const int barTop = kScreenHeight - 26;
    HWND owner = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP | WS_VISIBLE, nullptr, 0, 0,
                                      kScreenWidth, kScreenHeight);
    HWND bar = CreatePaintingWindow(BLACK_BRUSH, WS_POPUP | WS_VISIBLE, owner, 0, barTop,
                                    kScreenWidth, kScreenHeight - barTop);
    HWND topmost = CreatePaintingWindow(WHITE_BRUSH, WS_POPUP, nullptr, 0, 0, 10, 10);
    REQUIRE(owner != nullptr && bar != nullptr && topmost != nullptr);
    CHECK(SetWindowPos(topmost, HWND_TOPMOST, 0, barTop - 40, kScreenWidth, 60, SWP_SHOWWINDOW));
    REQUIRE(Settle({owner, bar, topmost}));
    CHECK(host::PumpUntil([&] { return ScreenPixel(kScreenWidth / 2, barTop + 10) == kWhite; }));
    CHECK_EQ(kWhite, ScreenPixel(kScreenWidth / 2, barTop - 20));
    CHECK_EQ(kGray, ScreenPixel(kScreenWidth / 2, 100));
    SetForegroundWindow(owner);
    CHECK(host::PumpUntil([&] { return GetForegroundWindow() == owner; }));
    std::vector<HWND> order;
    for (HWND window = GetWindow(owner, GW_HWNDFIRST); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == owner || window == bar || window == topmost) order.push_back(window);
    }
    CHECK((order == std::vector<HWND>{topmost, bar, owner}));
    DestroyWindow(topmost);
    DestroyWindow(owner);
}
