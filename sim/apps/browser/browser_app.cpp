#include "sim/apps/browser/browser_app.h"

#include <algorithm>
#include <optional>

#include "sim/apps/browser/browser_status.h"
#include "sim/apps/browser/browser_view.h"
#include "sim/text/unicode_text.h"

namespace sim::browser {

namespace {

constexpr COLORREF kLinkColour = RGB(0x00, 0x33, 0xCC);
constexpr COLORREF kTextColour = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kFocusText = RGB(0xFF, 0xFF, 0xFF);

// One window a process; the view lives with it on the browser's main thread. Never
// destroyed: the thread may still run while the host process exits.
std::optional<BrowserView>& view = *new std::optional<BrowserView>();
HBRUSH focusBrush = nullptr;
void (*backFromFirstPage)(HWND window) = nullptr;
// A press of Back found nothing to go back to: its release leaves the browser.
bool leaveOnBackRelease = false;

void Publish(HWND window) {
    BrowserStatus status;
    status.hwnd = reinterpret_cast<std::uintptr_t>(window);
    status.page = view->page();
    status.title = Narrow(view->CurrentPage().title);
    status.scrollX = view->scrollX();
    status.scrollY = view->scrollY();
    status.focusedLine = view->FocusedLine();
    status.lineHeight = view->geometry().lineHeight;
    PublishStatus(status);
}

// The view's size, and the font's line height and average character width.
ViewGeometry Measure(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    ViewGeometry geometry;
    geometry.width = client.right - client.left;
    geometry.height = client.bottom - client.top;
    HDC dc = CreateCompatibleDC(nullptr);
    RECT line = {0, 0, 0, 0};
    DrawTextW(dc, TEXT("0123456789"), -1, &line, DT_CALCRECT | DT_SINGLELINE);
    DeleteDC(dc);
    geometry.lineHeight = line.bottom - line.top;
    geometry.charWidth = (line.right - line.left) / 10;
    return geometry;
}

void OnCreate(HWND window) {
    view.emplace(Pages());
    view->SetGeometry(Measure(window));
    focusBrush = CreateSolidBrush(kLinkColour);
    Publish(window);
}

void OnSize(HWND window) {
    if (!view) return;
    view->SetGeometry(Measure(window));
    Publish(window);
}

void OnKeyDown(HWND window, WPARAM vk) {
    const bool handled = view && view->OnKeyDown(static_cast<std::uint32_t>(vk));
    if (vk == VK_ESCAPE) leaveOnBackRelease = !handled;
    if (!handled) return;
    Publish(window);
    InvalidateRect(window, nullptr, TRUE);
}

void OnKeyUp(HWND window, WPARAM vk) {
    if (vk != VK_ESCAPE || !leaveOnBackRelease) return;
    leaveOnBackRelease = false;
    if (backFromFirstPage != nullptr) backFromFirstPage(window);
}

void PaintPage(HDC dc) {
    const ViewGeometry& geometry = view->geometry();
    const std::vector<PageLine>& lines = view->CurrentPage().lines;
    const int lineHeight = geometry.lineHeight;
    const int first = view->scrollY() / lineHeight;
    const int focused = view->FocusedLine();
    SetBkMode(dc, TRANSPARENT);
    for (int i = first; i < static_cast<int>(lines.size()); ++i) {
        const int top = i * lineHeight - view->scrollY();
        if (top >= geometry.height) break;
        const PageLine& line = lines[static_cast<std::size_t>(i)];
        RECT band = {0, top, geometry.width, top + lineHeight};
        if (i == focused) {
            FillRect(dc, &band, focusBrush);
        } else if (i == 0) {
            FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));  // the title
        }
        SetTextColor(dc, i == focused ? kFocusText : line.link >= 0 ? kLinkColour : kTextColour);
        RECT place = {geometry.charWidth - view->scrollX(), top,
                      geometry.charWidth - view->scrollX() + 4 * geometry.width, top + lineHeight};
        DrawTextW(dc, reinterpret_cast<const WCHAR*>(line.text.c_str()), -1, &place,
                  DT_SINGLELINE | DT_NOPREFIX);
    }
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr && view) PaintPage(dc);
    EndPaint(window, &paint);
}

void OnDestroy() {
    ClearStatus();
    if (focusBrush != nullptr) DeleteObject(focusBrush);
    focusBrush = nullptr;
    view.reset();
    PostQuitMessage(0);
}

LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_SIZE:
            OnSize(window);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(window, wParam);
            return 0;
        case WM_KEYUP:
            OnKeyUp(window, wParam);
            return 0;
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case WM_CLOSE:
            // The task manager's End and low memory close the browser: it ends, its page
            // forgotten.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

DWORD RunBrowser(const BrowserPlace& place) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BrowserProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kBrowserClass;
    if (RegisterClassW(&windowClass) == 0) return 1;
    backFromFirstPage = place.backFromFirstPage;
    HWND window =
        CreateWindowExW(0, kBrowserClass, kBrowserTitle, place.style, place.x, place.y, place.width,
                        place.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOW);
    if (place.takeForeground) SetForegroundWindow(window);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<DWORD>(msg.wParam);
}

}  // namespace sim::browser
