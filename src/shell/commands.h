// The two soft-key commands of the main window.
#pragma once

#include "platform.h"

void RunEnableCommand(HWND window);
void RunExitCommand(HWND window);
