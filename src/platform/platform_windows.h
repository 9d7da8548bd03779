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

#include "platform_smartphone.h"

// Windows Mobile shell functions; a desktop layer provides them.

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
// Keystrokes with the phone's flags: its KEYEVENTF_SILENT is another flag on the desktop.
void WINAPI DesktopKeybdEvent(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);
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
#define keybd_event DesktopKeybdEvent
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
