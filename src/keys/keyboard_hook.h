// The system-wide low-level keyboard hook that carries out the navigation key map's
// decisions, and the on/off switch of key translation.
#pragma once

#include <atomic>

#include "platform.h"

// The switch: 1 while digit keys are translated. Set to 1 by Enable, flipped by volume-up.
extern std::atomic<LONG> scrollingEnabled;
extern std::atomic<HHOOK> keyboardHook;
extern std::atomic<LONG> hookInstalled;
extern std::atomic<CallNextHookExFunc> callNextHookFunc;
extern std::atomic<UnhookWindowsHookExFunc> unhookFunc;

// Installs the hook through the functions of "coredll.dll". Without the library or one of
// its three functions nothing is installed. A hook already installed stays the only one.
void InstallKeyboardHook();
// Removes the hook, when one is installed.
void RemoveKeyboardHook();
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
