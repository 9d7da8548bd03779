// Painting: the update region, the paint bracket and its erasing through WM_ERASEBKGND, what
// DefWindowProcW does with the painting messages, and child windows drawn over their parent.
// Pixels are read back through window DCs.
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

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kGray = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kNoBrush = -1;

// What a window of the painting class does.
struct Behaviour {
    std::optional<LRESULT> eraseAnswer;  // none: DefWindowProcW erases
    int paintBrush = kNoBrush;           // a stock brush that WM_PAINT fills everything with
    bool defaultPaint = false;           // WM_PAINT goes to DefWindowProcW
    PAINTSTRUCT paint = {};              // the last paint's
};

// The painting messages of every painting window, in the order they came.
struct Painted {
    HWND window;
    UINT message;
    WPARAM wParam;
};
std::vector<Painted> painted;
std::map<HWND, Behaviour> behaviours;

LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_ERASEBKGND) {
        painted.push_back(Painted{window, message, wParam});
    }
    Behaviour& behaviour = behaviours[window];
    if (message == WM_ERASEBKGND && behaviour.eraseAnswer) return *behaviour.eraseAnswer;
    if (message == WM_PAINT && !behaviour.defaultPaint) {
        PAINTSTRUCT paint;
        std::memset(&paint, 0xCC, sizeof(paint));
        HDC dc = BeginPaint(window, &paint);
        if (behaviour.paintBrush != kNoBrush) {
            RECT everything = {-1000, -1000, 1000, 1000};
            FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(behaviour.paintBrush)));
        }
        EndPaint(window, &paint);
        behaviours[window].paint = paint;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window of a class with the stock brush `brush` as background (or none).
HWND CreatePaintingWindow(int brush, DWORD style, HWND parent, int x, int y, int width,
                          int height) {
    WCHAR className[] = TEXT("PaintingN");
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
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

// Paints the windows until none of them needs it, then forgets what they received.
bool Settle(std::initializer_list<HWND> windows) {
    for (HWND window : windows) UpdateWindow(window);
    const bool settled = host::PumpUntil([&] {
        for (HWND window : windows) {
            if (NeedsPaint(window)) return false;
        }
        return true;
    });
    painted.clear();
    return settled;
}

std::vector<UINT> PaintedOf(HWND window) {
    std::vector<UINT> messages;
    for (const Painted& p : painted) {
        if (p.window == window) messages.push_back(p.message);
    }
    return messages;
}

COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// Fills the whole client area at once, outside any paint.
void FillNow(HWND window, int brush) {
    HDC dc = GetDC(window);
    RECT all = {0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(brush)));
    ReleaseDC(window, dc);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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
    CHECK_EQ(reinterpret_cast<WPARAM>(paint.hdc), painted[1].wParam);
    CHECK(paint.hdc != nullptr);
    CHECK_EQ(FALSE, paint.fErase);
    CHECK_RECT(0, 0, 100, 100, paint.rcPaint);
    CHECK(!NeedsPaint(window));
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, InvalidatingWithoutEraseSendsNoEraseBackground) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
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
    for (const EraseCase& c : cases) {
        HWND window = CreateShownWindow(c.brush);
        REQUIRE(window != nullptr);
        REQUIRE(Settle({window}));
        FillNow(window, BLACK_BRUSH);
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
    CHECK_EQ(TRUE, ValidateRect(window, nullptr));
    UpdateWindow(window);
    CHECK(painted.empty());
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    // The paint validated it.
    painted.clear();
    UpdateWindow(window);
    host::PumpFor(50);
    CHECK(painted.empty());
    DestroyWindow(window);
}

CONFORMANCE_CASE(Painting, BeginPaintOnAValidWindowPaintsNothing) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    PAINTSTRUCT paint;
    std::memset(&paint, 0xCC, sizeof(paint));
    HDC dc = BeginPaint(window, &paint);
    REQUIRE(dc != nullptr);
    CHECK_EQ(dc, paint.hdc);
    CHECK_EQ(FALSE, paint.fErase);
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
    struct RegionCase {
        RECT invalid[2];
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
    HWND window = CreateShownWindow(GRAY_BRUSH);
    REQUIRE(Settle({window}));
    for (const RegionCase& c : cases) {
        for (int i = 0; i < c.invalidCount; ++i) InvalidateRect(window, &c.invalid[i], FALSE);
        if (c.valid.right > c.valid.left) ValidateRect(window, &c.valid);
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
    RECT empty = {5, 5, 5, 9};
    CHECK_EQ(TRUE, InvalidateRect(window, &empty, TRUE));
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
    ValidateRect(window, &erased);
    UpdateWindow(window);
    CHECK(PaintedOf(window) == (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    CHECK_EQ(kGray, PixelOf(window, 55, 55));
    CHECK_EQ(kBlack, PixelOf(window, 5, 5));

    painted.clear();
    InvalidateRect(window, &erased, TRUE);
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
    InvalidateRect(window, &first, TRUE);
    InvalidateRect(window, &second, TRUE);
    UpdateWindow(window);
    CHECK_EQ(kGray, PixelOf(window, 5, 5));
    CHECK_EQ(kBlack, PixelOf(window, 30, 30));
    CHECK_EQ(kGray, PixelOf(window, 55, 55));

    behaviours[window].paintBrush = WHITE_BRUSH;  // fills everything it may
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
    CHECK_EQ(TRUE, GetUpdateRect(window, &update, TRUE));
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_ERASEBKGND});
    CHECK_EQ(kGray, PixelOf(window, 50, 50));
    CHECK(NeedsPaint(window));
    painted.clear();
    UpdateWindow(window);
    CHECK(PaintedOf(window) == std::vector<UINT>{WM_PAINT});
    CHECK_EQ(FALSE, behaviours[window].paint.fErase);

    // An erase answered 0 there still shows in the paint's fErase.
    behaviours[window].eraseAnswer = 0;
    InvalidateRect(window, nullptr, TRUE);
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
    CHECK_EQ(TRUE, InvalidateRect(window, nullptr, TRUE));
    CHECK(!NeedsPaint(window));
    UpdateWindow(window);
    CHECK(painted.empty());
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
    HWND beyond = CreatePaintingWindow(LTGRAY_BRUSH, WS_CHILD | WS_VISIBLE, parent, 80, 80, 40, 40);
    HWND hidden = CreatePaintingWindow(WHITE_BRUSH, WS_CHILD, parent, 60, 10, 20, 20);
    REQUIRE(parent != nullptr && child != nullptr && beyond != nullptr && hidden != nullptr);
    REQUIRE(Settle({parent, child, beyond}));
    CHECK_EQ(kGray, PixelOf(parent, 5, 5));
    CHECK_EQ(kBlack, PixelOf(parent, 15, 15));
    CHECK_EQ(kBlack, PixelOf(child, 0, 0));
    CHECK_EQ(kLightGray, PixelOf(parent, 90, 90));
    CHECK_EQ(kGray, PixelOf(parent, 65, 15));  // the hidden child is not there
    // Outside the parent's client area a window DC reads nothing.
    CHECK_EQ(CLR_INVALID, PixelOf(parent, 100, 50));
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
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND first = CreatePaintingWindow(BLACK_BRUSH, style, parent, 10, 10, 30, 30);
    HWND second = CreatePaintingWindow(WHITE_BRUSH, style, parent, 30, 30, 30, 30);
    REQUIRE(Settle({parent, first, second}));
    CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
    CHECK_EQ(kWhite, PixelOf(parent, 55, 55));
    // Painting the one below again does not bring it up.
    InvalidateRect(second, nullptr, TRUE);
    UpdateWindow(second);
    CHECK_EQ(kBlack, PixelOf(parent, 35, 35));
    DestroyWindow(parent);
}

// A parent's invalid area reaches its children, and theirs, unless it clips its children;
// UpdateWindow paints the parent, then its children, front first.
CONFORMANCE_CASE(Painting, InvalidatingAParentReachesItsChildrenUnlessItClipsThem) {
    HWND parent = CreateShownWindow(GRAY_BRUSH);
    HWND first = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30);
    HWND inner = CreatePaintingWindow(WHITE_BRUSH, WS_CHILD | WS_VISIBLE, first, 5, 5, 10, 10);
    HWND second = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, parent, 50, 50, 30, 30);
    REQUIRE(Settle({parent, first, inner, second}));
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
    CHECK(order == (std::vector<HWND>{parent, first, inner, second}));
    // ValidateRect reaches them the same way.
    InvalidateRect(parent, nullptr, TRUE);
    ValidateRect(parent, nullptr);
    CHECK(!NeedsPaint(first));
    CHECK(!NeedsPaint(inner));
    DestroyWindow(parent);

    HWND clipping = CreatePaintingWindow(GRAY_BRUSH, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                         nullptr, 0, 40, 100, 100);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, clipping, 10, 10, 30, 30);
    REQUIRE(Settle({clipping, child}));
    InvalidateRect(clipping, nullptr, TRUE);
    CHECK(NeedsPaint(clipping));
    CHECK(!NeedsPaint(child));
    // UpdateWindow still goes down to a child that needs painting.
    ValidateRect(clipping, nullptr);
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
    InvalidateRect(child, nullptr, TRUE);
    CHECK(!NeedsPaint(child));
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
    CHECK_EQ(reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0xCCCCCCCCCCCCCCCCull)), paint.hdc);
    CHECK_EQ(TRUE, EndPaint(window, &paint));  // always nonzero
    CHECK_EQ(FALSE, InvalidateRect(window, nullptr, TRUE));
    CHECK_EQ(FALSE, ValidateRect(window, nullptr));
    RECT update = {1, 2, 3, 4};
    CHECK_EQ(FALSE, GetUpdateRect(window, &update, FALSE));
    CHECK_RECT(1, 2, 3, 4, update);
    CHECK(GetDC(window) == nullptr);
}

// No window given: every window is to be painted again, its background erased at once.
CONFORMANCE_CASE(Painting, InvalidatingNoWindowInvalidatesEveryWindowAndErasesAtOnce) {
    HWND window = CreateShownWindow(GRAY_BRUSH);
    HWND child = CreatePaintingWindow(BLACK_BRUSH, WS_CHILD | WS_VISIBLE, window, 10, 10, 30, 30);
    REQUIRE(window != nullptr && child != nullptr);
    REQUIRE(Settle({window, child}));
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
        std::function<void(HWND)> uncover;
    };
    const Case cases[] = {
        {"hidden", [](HWND child) { ShowWindow(child, SW_HIDE); }},
        {"moved",
         [](HWND child) {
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
        if (!CHECK_EQ(TRUE, GetUpdateRect(parent, &update, FALSE))) {
            conformance::Fail(__FILE__, __LINE__, std::string("the child ") + c.what);
        }
        CHECK_RECT(10, 10, 40, 40, update);
        REQUIRE(Settle({parent}));
        CHECK_EQ(kGray, PixelOf(parent, 15, 15));
        DestroyWindow(parent);
    }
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
