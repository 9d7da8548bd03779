// keybd_event with the phone's flags. The phone's 4 (KEYEVENTF_SILENT, no key click) is
// KEYEVENTF_UNICODE on the desktop, which turns the keystroke into a character: every low-level
// hook would see VK_PACKET in place of the key, the program's own included. The desktop makes no
// key click, so the flag has nothing to ask for there and goes; the extended key and the release
// mean the same on both and stay.
#include "layer.h"

namespace {

constexpr DWORD kFlagsOfBoth = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;

}  // namespace

extern "C" void WINAPI DesktopKeybdEvent(BYTE virtualKey, BYTE scanCode, DWORD flags,
                                         ULONG_PTR extraInfo) {
    keybd_event(virtualKey, scanCode, flags & kFlagsOfBoth, extraInfo);
}
