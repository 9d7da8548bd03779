// The low-level keyboard hook functions that "coredll.dll" exports by name.
#pragma once

#include "platform.h"

namespace sim {

HHOOK WINAPI HookSetWindowsHookExW(int hookType, HOOKPROC proc, HINSTANCE module, DWORD threadId);
LRESULT WINAPI HookCallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL WINAPI HookUnhookWindowsHookEx(HHOOK hook);

}  // namespace sim
