// The platform as the device offers it: the program's seam (platform.h) and the operations
// beyond what the program calls, for the device's own apps, its tests and the conformance
// cases. It sits below every floor of the device, so that each may include it; the program's
// sources cannot: that is how compiling them shows that the seam holds all the program calls.
//
// On Windows the real headers have all of it. Elsewhere one section an area, in the order of
// the device's sim/api/ files, which define them, as platform_device.h has its own.
#pragma once

#include "platform.h"

#if !defined(_WIN32)

// Keys of a full keyboard, for TranslateMessage's cases.
#define VK_TAB 0x09
#define VK_SPACE 0x20

// ---------------------------------------------------------------------------------------
// Activation and focus
// ---------------------------------------------------------------------------------------
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

HWND WINAPI GetFocus();
HWND WINAPI SetActiveWindow(HWND window);
HWND WINAPI GetActiveWindow();

// ---------------------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------------------
#define IDOK 1
#define IDCANCEL 2

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);

// ---------------------------------------------------------------------------------------
// Drawing objects and contexts: window contexts, reading pixels back, raster operations
// ---------------------------------------------------------------------------------------
#define CLR_INVALID 0xFFFFFFFF
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define NOTSRCCOPY 0x00330008UL
#define PATCOPY 0x00F00021UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);

// ---------------------------------------------------------------------------------------
// Colours: text colours and background mode, solid brushes and filled rectangles
// ---------------------------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
int WINAPI SetBkMode(HDC dc, int mode);
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------------------------------
// Low-level keyboard hook: the functions themselves, which the program reaches through
// "coredll.dll"
// ---------------------------------------------------------------------------------------
HHOOK WINAPI SetWindowsHookExW(int hookType, HOOKPROC proc, HINSTANCE module, DWORD threadId);
LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);

// ---------------------------------------------------------------------------------------
// Kernel
// ---------------------------------------------------------------------------------------
void WINAPI SetLastError(DWORD error);
int WINAPI GetThreadPriority(HANDLE thread);
DWORD WINAPI ResumeThread(HANDLE thread);

// ---------------------------------------------------------------------------------------
// Messages: enabling, activation, the window order, system keys, window text
// ---------------------------------------------------------------------------------------
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_ACTIVATEAPP 0x001C
#define WM_CHILDACTIVATE 0x0022
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_NCACTIVATE 0x0086
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106

// ---------------------------------------------------------------------------------------
// Painting: the update region read and cleared
// ---------------------------------------------------------------------------------------
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// ---------------------------------------------------------------------------------------
// Shell
// ---------------------------------------------------------------------------------------
#define ERROR_NO_ASSOCIATION 1155L

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------
#define DT_NOPREFIX 0x00000800

// ---------------------------------------------------------------------------------------
// Windows: the rest of showing and placing, and enabling
// ---------------------------------------------------------------------------------------
#define WS_EX_TOPMOST 0x00000008L
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWDEFAULT 10
#define SWP_FRAMECHANGED 0x0020
#define SWP_NOOWNERZORDER 0x0200
#define SIZE_RESTORED 0
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_INVALID_SPI_VALUE 1439L

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;
using PWINDOWPOS = WINDOWPOS*;

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND window);

// ---------------------------------------------------------------------------------------
// Questions about windows: whether one exists or shows, its neighbours in the window order
// ---------------------------------------------------------------------------------------
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
HWND WINAPI GetWindow(HWND window, UINT command);

#endif  // !_WIN32
