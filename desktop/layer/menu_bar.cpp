// SHCreateMenuBar: the phone's soft-key bar, a window across the bottom of the screen with the
// two buttons' labels. The soft keys (F1, F2) pressed while its owner, or a window the owner
// owns, is in front reach the bar (thread_hooks.cpp), which sends the button's command to the
// owner when the key is released, as on the phone.
#include <cstring>

#include "layer.h"

namespace {

// The device's class for the bar, so that its key messages are told under the same name.
constexpr const WCHAR* kBarClass = L"menu_worker";
constexpr int kMaxButtons = 2;
constexpr int kLabelCapacity = 32;
constexpr int kBarMargin = 6;
constexpr COLORREF kBarColour = RGB(0x1A, 0x1F, 0x26);
constexpr COLORREF kSeparatorColour = RGB(0x4A, 0x55, 0x63);
constexpr COLORREF kLabelColour = RGB(0xFF, 0xFF, 0xFF);
constexpr WORD kNoImage = 0xFFFE;  // I_IMAGENONE as a word

struct Button {
    WORD command;
    WCHAR label[kLabelCapacity];
};

// What a bar shows and sends, kept with its window.
struct Bar {
    HWND owner;
    int buttonCount;
    Button buttons[kMaxButtons];
};

Bar* BarData(HWND bar) {
    return reinterpret_cast<Bar*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
}

// The process's bars by owner: a window of another process is never read.
constexpr int kBarSlots = 8;
struct BarSlot {
    HWND owner;
    HWND bar;
};
BarSlot bars[kBarSlots] = {};
SRWLOCK barsLock = SRWLOCK_INIT;

void AddBar(HWND owner, HWND bar) {
    AcquireSRWLockExclusive(&barsLock);
    for (BarSlot& slot : bars) {
        if (slot.bar == nullptr) {
            slot = BarSlot{owner, bar};
            break;
        }
    }
    ReleaseSRWLockExclusive(&barsLock);
}

void RemoveBar(HWND bar) {
    AcquireSRWLockExclusive(&barsLock);
    for (BarSlot& slot : bars) {
        if (slot.bar == bar) slot = BarSlot{nullptr, nullptr};
    }
    ReleaseSRWLockExclusive(&barsLock);
}

HWND BarOfOwner(HWND owner) {
    HWND found = nullptr;
    AcquireSRWLockShared(&barsLock);
    for (const BarSlot& slot : bars) {
        if (slot.bar != nullptr && slot.owner == owner) found = slot.bar;
    }
    ReleaseSRWLockShared(&barsLock);
    return found;
}

// The shell's SHMENUBAR data: menu id, button count, then seven words a button: image,
// command, state, style, label string, 0, submenu. Text buttons only, one or two of them, with a
// menu resource of the bar's own.
bool ReadButtons(HINSTANCE instance, UINT id, Bar* bar) {
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
    HGLOBAL loaded = resource == nullptr ? nullptr : LoadResource(instance, resource);
    const auto* words =
        static_cast<const WORD*>(loaded == nullptr ? nullptr : LockResource(loaded));
    if (words == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    const DWORD wordCount = SizeofResource(instance, resource) / sizeof(WORD);
    const int buttons = wordCount >= 2 ? words[1] : 0;
    if (buttons < 1 || buttons > kMaxButtons || wordCount < 2u + 7u * buttons ||
        FindResourceW(instance, MAKEINTRESOURCEW(words[0]), MAKEINTRESOURCEW(4)) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    bar->buttonCount = buttons;
    for (int i = 0; i < buttons; ++i) {
        const WORD* button = words + 2 + 7 * i;
        if (button[0] != kNoImage) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        bar->buttons[i].command = button[1];
        if (LoadStringW(instance, button[4], bar->buttons[i].label, kLabelCapacity) == 0) {
            bar->buttons[i].label[0] = 0;
        }
    }
    return true;
}

void PaintBar(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    HBRUSH background = CreateSolidBrush(kBarColour);
    FillRect(dc, &area, background);
    DeleteObject(background);
    HBRUSH separator = CreateSolidBrush(kSeparatorColour);
    const RECT line = {area.left, area.top, area.right, area.top + 1};
    FillRect(dc, &line, separator);
    DeleteObject(separator);
    if (const Bar* bar = BarData(window)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kLabelColour);
        HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        const LONG middle = area.right / 2;
        const UINT vertical = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        RECT left = {kBarMargin, area.top + 1, middle, area.bottom};
        if (bar->buttonCount > 0) DrawTextW(dc, bar->buttons[0].label, -1, &left, vertical);
        RECT right = {middle, area.top + 1, area.right - kBarMargin, area.bottom};
        if (bar->buttonCount > 1) {
            DrawTextW(dc, bar->buttons[1].label, -1, &right, vertical | DT_RIGHT);
        }
        SelectObject(dc, font);
    }
    EndPaint(window, &paint);
}

// A soft key acts when it is released, as on the phone.
void PressButton(HWND window, WPARAM key) {
    const Bar* bar = BarData(window);
    const int index = key == VK_F1 ? 0 : 1;
    if (bar == nullptr || index >= bar->buttonCount) return;
    SendMessageW(bar->owner, WM_COMMAND, bar->buttons[index].command, 0);
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintBar(window);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_KEYUP:
            if (wParam == VK_F1 || wParam == VK_F2) {
                PressButton(window, wParam);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveBar(window);
            delete BarData(window);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterBarClass() {
    static const bool registered = [] {
        WNDCLASSW barClass;
        std::memset(&barClass, 0, sizeof barClass);
        barClass.lpfnWndProc = BarProc;
        barClass.hInstance = GetModuleHandleW(nullptr);
        barClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        barClass.lpszClassName = kBarClass;
        return RegisterClassW(&barClass) != 0;
    }();
    return registered;
}

// On the phone a top-level window made with the default place fills the work area, without
// the desktop's frame; the bar's owner is the program's main window, so it is put there.
void PlaceLikeThePhone(HWND owner) {
    const LONG style = GetWindowLongW(owner, GWL_STYLE);
    SetWindowLongW(owner, GWL_STYLE, style & ~(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    const RECT work = desktop::PhoneWorkArea();
    SetWindowPos(owner, nullptr, work.left, work.top, work.right - work.left,
                 work.bottom - work.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

namespace desktop {

HWND SoftKeyBarOf(HWND window) {
    for (HWND handle = GetAncestor(window, GA_ROOT); handle != nullptr;
         handle = GetWindow(handle, GW_OWNER)) {
        if (HWND bar = BarOfOwner(handle)) return bar;
    }
    return nullptr;
}

void FollowOwner(HWND owner) {
    HWND bar = BarOfOwner(owner);
    if (bar == nullptr) return;
    const bool shown = IsWindowVisible(owner) != FALSE;
    if (shown != (IsWindowVisible(bar) != FALSE))
        ShowWindow(bar, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

}  // namespace desktop

extern "C" BOOL WINAPI SHCreateMenuBar(PSHMENUBARINFO info) {
    if (info == nullptr || info->cbSize != sizeof(SHMENUBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A Smartphone bar has no bitmaps.
    if (info->nBmpId != 0 || info->cBmpImages != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Bar* bar = new Bar{info->hwndParent, 0, {}};
    if ((info->dwFlags & SHCMBF_EMPTYBAR) == 0 &&
        !ReadButtons(info->hInstRes, info->nToolBarId, bar)) {
        delete bar;
        return FALSE;
    }
    if (!RegisterBarClass()) {
        delete bar;
        return FALSE;
    }
    desktop::WatchThread();
    PlaceLikeThePhone(info->hwndParent);
    const RECT work = desktop::PhoneWorkArea();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, kBarClass, L"", WS_POPUP, 0, work.bottom,
                                  screenWidth, screenHeight - work.bottom, info->hwndParent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        delete bar;
        return FALSE;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar));
    AddBar(info->hwndParent, window);
    info->hwndMB = window;
    desktop::FollowOwner(info->hwndParent);
    return TRUE;
}
