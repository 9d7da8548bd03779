/*
 * Storage for the shell's shared start-up values, null or zero until assigned.
 */
#include "shell/app_globals.h"

HINSTANCE appInstance = nullptr;
LONG screenWidth = 0;
LONG screenHeight = 0;
