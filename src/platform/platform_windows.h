// Platform operations on Windows: the real headers, plus what the desktop headers lack.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// <windows.h> comes first: <shellapi.h> builds on its types. Kept out of include sorting.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

// The program's entry takes a wide command line, as on Windows CE.
#define WinMain wWinMain

// Smartphone key codes.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_THOME VK_LWIN
#define VK_TBACK VK_ESCAPE
#define VK_TACTION VK_RETURN
#define VK_TVOLUMEUP VK_F6
#define VK_TVOLUMEDOWN VK_F7
#define VK_TSTAR VK_F8
#define VK_TPOUND VK_F9
#define VK_TUP VK_UP
#define VK_TDOWN VK_DOWN
#define VK_TLEFT VK_LEFT
#define VK_TRIGHT VK_RIGHT
#define KEYEVENTF_SILENT 0x0004

// Windows Mobile shell records and functions; a desktop layer provides them.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;

#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HMENU 0x0010
#ifndef I_IMAGENONE
#define I_IMAGENONE (-2)
#endif
#define NOMENU 0xFFFF

extern "C" {
BOOL WINAPI SHCreateMenuBar(PSHMENUBARINFO info);
BOOL WINAPI SHInitDialog(PSHINITDLGINFO info);
HBITMAP WINAPI SHLoadImageFile(LPCWSTR fileName);
HBITMAP WINAPI SHLoadImageResource(HINSTANCE instance, UINT id);
}

// The desktop layer's (desktop/, for Wine) answers to these calls, as the phone gives them. Built
// with it (QUORVEL_DESKTOP_LAYER), the program calls them in place of the desktop's: declared
// here rather than patched in at run time, so that only the program's own calls are affected and
// the system's own drawing is left alone.
extern "C" {
// Registry paths with leading backslashes; every key handle allows every operation; a key is
// deleted with its subkeys.
LONG WINAPI DesktopRegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM mask, PHKEY key);
LONG WINAPI DesktopRegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass,
                                   DWORD options, REGSAM mask, LPSECURITY_ATTRIBUTES security,
                                   PHKEY key, LPDWORD disposition);
LONG WINAPI DesktopRegDeleteKeyW(HKEY root, LPCWSTR path);
// The phone's work area, between its status bar and its soft-key bar.
BOOL WINAPI DesktopSystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
// Seen by the popup events: the first text and picture drawn into a popup.
int WINAPI DesktopDrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
BOOL WINAPI DesktopBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                          int sourceY, DWORD rop);
// A start that fails only fails: no error box.
BOOL WINAPI DesktopShellExecuteExW(SHELLEXECUTEINFOW* info);
// Seen by whoever waits for the program to be idle: its threads' starts and ends.
HANDLE WINAPI DesktopCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                                  LPTHREAD_START_ROUTINE procedure, LPVOID parameter, DWORD flags,
                                  LPDWORD threadId);
}
#if defined(QUORVEL_DESKTOP_LAYER)
#define RegOpenKeyExW DesktopRegOpenKeyExW
#define RegCreateKeyExW DesktopRegCreateKeyExW
#define RegDeleteKeyW DesktopRegDeleteKeyW
#define SystemParametersInfoW DesktopSystemParametersInfoW
#define DrawTextW DesktopDrawTextW
#define BitBlt DesktopBitBlt
#define ShellExecuteExW DesktopShellExecuteExW
#define CreateThread DesktopCreateThread
#endif

// The low-level hook functions, as the program reaches them through GetProcAddressW.
typedef HHOOK(WINAPI* SetWindowsHookExWFunc)(int hookType, HOOKPROC proc, HINSTANCE module,
                                             DWORD threadId);
typedef LRESULT(WINAPI* CallNextHookExFunc)(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
typedef BOOL(WINAPI* UnhookWindowsHookExFunc)(HHOOK hook);

// Windows CE looks exports up by wide name; the desktop takes a narrow one.
inline FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName) {
    char narrow[64];
    int i = 0;
    for (; procName[i] != 0 && i < 63; ++i) {
        if (procName[i] > 0x7F) return nullptr;
        narrow[i] = static_cast<char>(procName[i]);
    }
    narrow[i] = 0;
    return GetProcAddress(module, narrow);
}
