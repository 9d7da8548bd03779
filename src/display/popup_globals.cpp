#include "display/popup.h"

WCHAR popupText[kPopupTextCapacity] = {};
std::atomic<LONG> popupPicture{1};
std::atomic<LONG> popupRotation{1};
const LONG highestPopupPicture = 3;
std::atomic<HWND> popupDialog{nullptr};
