#include "shell/commands.h"

void RunEnableCommand(HWND) {}

void RunExitCommand(HWND) {}
