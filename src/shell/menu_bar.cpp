#include "shell/menu_bar.h"

#include <cstring>

#include "resources/resource_ids.h"
#include "shell/app_globals.h"

WCHAR productName[kProductNameCapacity] = {};

int CreateMenuBar(HWND window) {
    SHMENUBARINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.hwndParent = window;
    info.nToolBarId = kMenuBarResource;
    info.hInstRes = appInstance;
    if (!SHCreateMenuBar(&info)) return -1;
    if (LoadStringW(appInstance, kProductNameString, productName, kProductNameCapacity) == 0) {
        return -1;
    }
    return 0;
}
