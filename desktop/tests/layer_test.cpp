// Checks of the desktop layer on Wine: the phone's registry paths and access, pictures decoded to
// their size and colours, the work area, the soft-key bar, the popup's sizing and events, and
// keystrokes made with the phone's flags.
// Ends with "layer-on-wine: N passed, N failed".
#include "layer/layer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

bool Check(bool ok, int line, const char* what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("layer_test.cpp:%d: failed: %s\n", line, what);
    }
    return ok;
}
#define CHECK(condition) Check((condition), __LINE__, #condition)

constexpr UINT kBannerResource = 110;  // the program's "JPG" banner, 176 x 80
constexpr UINT kBannerGif = 7;
constexpr UINT kPopupDialog = 8;
constexpr UINT kMenuBar = 105;
constexpr WPARAM kEnable = 40001;
constexpr WPARAM kExit = 40004;
const WCHAR kTestRoot[] = L"Software\\QuorvelLayerTest";

std::wstring folder;  // a fresh temporary folder, the event log's too

std::wstring WriteFile(const WCHAR* name, const void* bytes, DWORD size) {
    const std::wstring path = folder + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes, size, &written, nullptr);
    CloseHandle(file);
    return path;
}

std::wstring EventsPath() {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\events-%lu.jsonl", GetCurrentProcessId());
    return folder + name;
}

std::string ReadEvents() {
    HANDLE file =
        CreateFileW(EventsPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// ---- registry ----------------------------------------------------------------------------

DWORD Mark(const WCHAR* path) {
    HKEY key = nullptr;
    if (DesktopRegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    RegQueryValueExW(key, L"Mark", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

void RegistryPaths() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Made through a path as the program writes it, with its leading backslash.
    CHECK(DesktopRegCreateKeyExW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Sounds", 0,
                                 nullptr, 0, KEY_WRITE, nullptr, &key,
                                 &disposition) == ERROR_SUCCESS);
    CHECK(disposition == REG_CREATED_NEW_KEY);
    const DWORD mark = 7;
    CHECK(RegSetValueExW(key, L"Mark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mark),
                         sizeof mark) == ERROR_SUCCESS);
    RegCloseKey(key);
    // Every spelling the phone takes names the same key.
    const WCHAR* spellings[] = {
        L"Software\\QuorvelLayerTest\\Sounds",       L"\\Software\\QuorvelLayerTest\\Sounds",
        L"\\\\Software\\QuorvelLayerTest\\Sounds",   L"Software\\\\QuorvelLayerTest\\\\\\Sounds",
        L"\\Software\\QuorvelLayerTest\\Sounds\\\\",
    };
    for (const WCHAR* path : spellings) {
        if (!CHECK(Mark(path) == 7)) std::printf("  (path %ls)\n", path);
    }
    HKEY missing = reinterpret_cast<HKEY>(1);
    CHECK(DesktopRegOpenKeyExW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Missing", 0,
                               KEY_READ, &missing) == ERROR_FILE_NOT_FOUND);
    CHECK(missing == nullptr);
}

// On the phone a handle opened for reading also writes and deletes, as the program's DeleteValue
// does.
void RegistryAccessMasks() {
    const REGSAM masks[] = {KEY_READ, KEY_QUERY_VALUE, 0};
    for (REGSAM mask : masks) {
        HKEY key = nullptr;
        if (!CHECK(DesktopRegOpenKeyExW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Sounds",
                                        0, mask, &key) == ERROR_SUCCESS)) {
            continue;
        }
        const DWORD value = 1;
        const bool set =
            CHECK(RegSetValueExW(key, L"Extra", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value) == ERROR_SUCCESS);
        const bool erased = CHECK(RegDeleteValueW(key, L"Extra") == ERROR_SUCCESS);
        if (!set || !erased) std::printf("  (mask 0x%lx)\n", static_cast<unsigned long>(mask));
        RegCloseKey(key);
    }
    HKEY made = nullptr;
    CHECK(DesktopRegCreateKeyExW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Sounds", 0,
                                 nullptr, 0, KEY_READ, nullptr, &made, nullptr) == ERROR_SUCCESS);
    const DWORD value = 2;
    CHECK(RegSetValueExW(made, L"Extra", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value) == ERROR_SUCCESS);
    RegCloseKey(made);
}

// Windows CE 5.0 deletes a key with its subkeys.
void RegistryDeleteKey() {
    HKEY deep = nullptr;
    CHECK(DesktopRegCreateKeyExW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Top\\Sub\\Deep",
                                 0, nullptr, 0, 0, nullptr, &deep, nullptr) == ERROR_SUCCESS);
    RegCloseKey(deep);
    CHECK(DesktopRegDeleteKeyW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\top") ==
          ERROR_SUCCESS);
    HKEY gone = nullptr;
    CHECK(DesktopRegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QuorvelLayerTest\\Top", 0, KEY_READ,
                               &gone) == ERROR_FILE_NOT_FOUND);
    CHECK(DesktopRegDeleteKeyW(HKEY_CURRENT_USER, L"\\Software\\QuorvelLayerTest\\Top") ==
          ERROR_FILE_NOT_FOUND);
    CHECK(DesktopRegDeleteKeyW(HKEY_CURRENT_USER, nullptr) == ERROR_INVALID_PARAMETER);
    CHECK(Mark(L"Software\\QuorvelLayerTest\\Sounds") == 7);  // its neighbour stays
}

// ---- pictures ----------------------------------------------------------------------------

struct Pixels {
    LONG width = 0;
    LONG height = 0;
    std::string bgra;  // top-down, 4 bytes a pixel
    bool Near(LONG x, LONG y, COLORREF colour) const {
        const auto* p = reinterpret_cast<const unsigned char*>(bgra.data()) + 4 * (y * width + x);
        const int tolerance = 24;  // JPEG's losses
        return std::abs(p[2] - GetRValue(colour)) <= tolerance &&
               std::abs(p[1] - GetGValue(colour)) <= tolerance &&
               std::abs(p[0] - GetBValue(colour)) <= tolerance;
    }
};

Pixels Read(HBITMAP bitmap) {
    Pixels pixels;
    BITMAP info = {};
    if (GetObjectW(bitmap, sizeof info, &info) == 0) return pixels;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    pixels.bgra.resize(4 * info.bmWidth * info.bmHeight);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.bgra.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The banner: navy in its top-left corner, the orange middle key of its keypad.
void CheckBanner(HBITMAP bitmap, const char* how) {
    const Pixels pixels = Read(bitmap);
    const bool right = CHECK(pixels.width == 176 && pixels.height == 80) &&
                       CHECK(pixels.Near(0, 0, RGB(0x0E, 0x21, 0x49))) &&
                       CHECK(pixels.Near(31, 37, RGB(0xF2, 0x9A, 0x2E)));
    if (!right) std::printf("  (the banner %s, %ld x %ld)\n", how, pixels.width, pixels.height);
}

void Pictures() {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kBannerResource), L"JPG");
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    const std::wstring banner = WriteFile(L"banner.jpg", bytes, SizeofResource(nullptr, resource));
    HBITMAP fromFile = SHLoadImageFile(banner.c_str());
    CheckBanner(fromFile, "from its file");
    // The file is let go of at once: the program deletes it straight after.
    CHECK(DeleteFileW(banner.c_str()));
    HBITMAP fromResource = SHLoadImageResource(GetModuleHandleW(nullptr), kBannerGif);
    CheckBanner(fromResource, "from its resource");
    // Numbered in the order they were made, for the popup events.
    CHECK(desktop::PictureNumber(fromFile) == 0);
    CHECK(desktop::PictureNumber(fromResource) == 1);
    CHECK(desktop::PictureNumber(static_cast<HBITMAP>(GetStockObject(DEFAULT_PALETTE))) == -1);

    SetLastError(0);
    CHECK(SHLoadImageFile((folder + L"\\missing.jpg").c_str()) == nullptr);
    CHECK(GetLastError() == ERROR_FILE_NOT_FOUND);
    const std::wstring text = WriteFile(L"text.jpg", "no picture", 10);
    SetLastError(0);
    CHECK(SHLoadImageFile(text.c_str()) == nullptr);
    CHECK(GetLastError() == ERROR_INVALID_DATA);
    SetLastError(0);
    CHECK(SHLoadImageResource(GetModuleHandleW(nullptr), kBannerResource) == nullptr);  // a JPG
    CHECK(GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND);
    DeleteObject(fromFile);
    DeleteObject(fromResource);
}

// ---- screen --------------------------------------------------------------------------------

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void WorkArea() {
    RECT area = {};
    CHECK(DesktopSystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    CHECK(Same(area, RECT{0, 27, 240, 293}));
    SetEnvironmentVariableW(L"QUORVEL_WORK_AREA", L"0 27 176 293");
    CHECK(DesktopSystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    CHECK(Same(area, RECT{0, 27, 176, 293}));
    SetEnvironmentVariableW(L"QUORVEL_WORK_AREA", nullptr);
    CHECK(!DesktopSystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

WPARAM lastCommand = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) lastCommand = wParam;
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

WPARAM CommandOfKey(HWND window, WPARAM key) {
    lastCommand = 0;
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    Pump();
    return lastCommand;
}

void SoftKeyBar() {
    WNDCLASSW ownerClass = {};
    ownerClass.lpfnWndProc = OwnerProc;
    ownerClass.hInstance = GetModuleHandleW(nullptr);
    ownerClass.lpszClassName = L"LayerTestOwner";
    RegisterClassW(&ownerClass);
    HWND owner = CreateWindowExW(0, L"LayerTestOwner", L"Owner", WS_CLIPCHILDREN, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SHMENUBARINFO info = {};
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    info.nToolBarId = 999;
    info.hInstRes = GetModuleHandleW(nullptr);
    SetLastError(0);
    CHECK(!SHCreateMenuBar(&info));
    CHECK(GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND);
    info.nToolBarId = kMenuBar;
    info.cbSize = sizeof info - 1;
    CHECK(!SHCreateMenuBar(&info));
    CHECK(GetLastError() == ERROR_INVALID_PARAMETER);
    info.cbSize = sizeof info;
    if (!CHECK(SHCreateMenuBar(&info)) || !CHECK(info.hwndMB != nullptr)) return;
    HWND bar = info.hwndMB;
    WCHAR barClass[32] = {};
    GetClassNameW(bar, barClass, 32);
    CHECK(std::wcscmp(barClass, L"menu_worker") == 0);
    // The bar across the bottom of the screen; its owner in the work area, with no frame.
    RECT place = {};
    GetWindowRect(bar, &place);
    CHECK(Same(place, RECT{0, 293, 240, 320}));
    GetWindowRect(owner, &place);
    CHECK(Same(place, RECT{0, 27, 240, 293}));
    GetClientRect(owner, &place);
    CHECK(Same(place, RECT{0, 0, 240, 266}));
    // Shown and hidden with its owner.
    CHECK(!IsWindowVisible(bar));
    ShowWindow(owner, SW_SHOW);
    CHECK(IsWindowVisible(bar));
    // The soft keys meant for the owner reach the bar, which sends the buttons' commands.
    CHECK(CommandOfKey(owner, VK_F1) == kEnable);
    CHECK(CommandOfKey(owner, VK_F2) == kExit);
    CHECK(CommandOfKey(owner, VK_F24) == 0);
    ShowWindow(owner, SW_HIDE);
    CHECK(!IsWindowVisible(bar));
    DestroyWindow(owner);
    CHECK(!IsWindow(bar));

    const std::string events = ReadEvents();
    CHECK(Has(events, "\"class\":\"menu_worker\",\"msg\":\"down\",\"vk\":112,\"name\":\"SOFT1\"}"));
    CHECK(Has(events, "\"class\":\"menu_worker\",\"msg\":\"up\",\"vk\":113,\"name\":\"SOFT2\"}"));
    CHECK(!Has(events, "\"vk\":135"));  // the driver's marker key
}

HBITMAP popupPicture = nullptr;

INT_PTR CALLBACK PopupProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SHINITDLGINFO info = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
        CHECK(SHInitDialog(&info));
    } else if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, popupPicture);
        DesktopBitBlt(dc, 0, 0, 176, 80, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        RECT line = {0, 100, 240, 120};
        DesktopDrawTextW(dc, L"First \"line\"", -1, &line, DT_SINGLELINE);
        DesktopDrawTextW(dc, L"Second", -1, &line, DT_SINGLELINE);
        EndPaint(dialog, &paint);
    }
    return 0;
}

void Popup() {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kBannerResource), L"JPG");
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    const std::wstring banner = WriteFile(L"popup.jpg", bytes, SizeofResource(nullptr, resource));
    popupPicture = SHLoadImageFile(banner.c_str());  // picture 2
    HRSRC dialogResource = FindResourceW(nullptr, MAKEINTRESOURCEW(kPopupDialog), RT_DIALOG);
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(nullptr, dialogResource))),
        nullptr, PopupProc, 0);
    if (!CHECK(dialog != nullptr)) return;
    // Sized as the phone sizes it: below the status bar, the soft-key bar's room included, and
    // all of it client area.
    RECT place = {};
    GetWindowRect(dialog, &place);
    CHECK(Same(place, RECT{0, 27, 240, 320}));
    GetClientRect(dialog, &place);
    CHECK(Same(place, RECT{0, 0, 240, 293}));
    UpdateWindow(dialog);
    Pump();
    // White, as the phone's dialogs, where nothing was drawn.
    HDC dc = GetDC(dialog);
    CHECK(GetPixel(dc, 230, 280) == RGB(255, 255, 255));
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    const std::string events = ReadEvents();
    char shown[128];
    std::snprintf(shown, sizeof shown,
                  "\"event\":\"popup-show\",\"hwnd\":%lld,\"text\":\"First \\\"line\\\"\","
                  "\"picture\":2}",
                  static_cast<long long>(reinterpret_cast<std::uintptr_t>(dialog)));
    CHECK(Has(events, shown));
    char closed[96];
    std::snprintf(closed, sizeof closed, "\"event\":\"popup-close\",\"hwnd\":%lld,\"ms\":",
                  static_cast<long long>(reinterpret_cast<std::uintptr_t>(dialog)));
    CHECK(Has(events, closed));
    DeleteObject(popupPicture);
}

// ---- keystrokes ----------------------------------------------------------------------------

constexpr DWORD kMarkerKey = VK_F24;  // the end of a check's input, as the scenario driver's

// "37 down" for a key as a hook or a window saw it; "+x" marks an extended key, "+i" one made
// with keybd_event.
std::string KeyNote(DWORD vk, bool down, DWORD hookFlags = 0) {
    std::string note = std::to_string(vk) + (down ? " down" : " up");
    if ((hookFlags & LLKHF_EXTENDED) != 0) note += " +x";
    if ((hookFlags & LLKHF_INJECTED) != 0) note += " +i";
    return note;
}

std::vector<std::string> hookSaw;
std::vector<std::string> windowGot;
bool markerReleased = false;
HHOOK keyHook = nullptr;

// As the program's hook does: a press of 5 becomes Enter, made silently inside the hook call.
LRESULT CALLBACK KeyHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && key.vkCode != kMarkerKey) {
        const bool down = wParam == WM_KEYDOWN;
        hookSaw.push_back(KeyNote(key.vkCode, down, key.flags));
        if (down && key.vkCode == '5') {
            DesktopKeybdEvent(VK_RETURN, 0, KEYEVENTF_SILENT, 0);
            DesktopKeybdEvent(VK_RETURN, 0, KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
            return 1;
        }
    }
    return CallNextHookEx(keyHook, code, wParam, lParam);
}

LRESULT CALLBACK KeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        if (wParam == kMarkerKey) {
            markerReleased = markerReleased || message == WM_KEYUP;
        } else {
            windowGot.push_back(KeyNote(static_cast<DWORD>(wParam), message == WM_KEYDOWN));
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Pumps until the marker key, typed after the keys of a check, has reached the window: every
// key before it has then been through the hook and delivered.
bool AllKeysDelivered() {
    markerReleased = false;
    keybd_event(static_cast<BYTE>(kMarkerKey), 0, 0, 0);
    keybd_event(static_cast<BYTE>(kMarkerKey), 0, KEYEVENTF_KEYUP, 0);
    const DWORD started = GetTickCount();
    constexpr DWORD kPatienceMs = 5000;
    while (!markerReleased && GetTickCount() - started < kPatienceMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Pump();
    }
    return markerReleased;
}

bool SameNotes(const std::vector<std::string>& expected, const std::vector<std::string>& seen,
               const char* who) {
    if (expected == seen) return true;
    std::printf("  (%s:", who);
    for (const std::string& note : seen) std::printf(" [%s]", note.c_str());
    std::printf(")\n");
    return false;
}

// The phone's KEYEVENTF_SILENT (4) is KEYEVENTF_UNICODE on the desktop, which would make every
// hook see VK_PACKET; through the layer the keys arrive as themselves, in a hook and in the
// window, with the extended key and the release kept.
void Keystrokes() {
    WNDCLASSW keyClass = {};
    keyClass.lpfnWndProc = KeyWindowProc;
    keyClass.hInstance = GetModuleHandleW(nullptr);
    keyClass.lpszClassName = L"LayerTestKeys";
    RegisterClassW(&keyClass);
    HWND window = CreateWindowExW(0, L"LayerTestKeys", L"Keys", WS_POPUP | WS_VISIBLE, 0, 27, 240,
                                  266, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    Pump();
    if (!CHECK(GetForegroundWindow() == window)) return;
    keyHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHookProc, GetModuleHandleW(nullptr), 0);
    if (!CHECK(keyHook != nullptr)) return;

    // Each as the program makes it: arrows silent, star plain, 5 turned into a silent Enter.
    DesktopKeybdEvent(VK_LEFT, 0, KEYEVENTF_SILENT, 0);
    DesktopKeybdEvent(VK_LEFT, 0, KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
    DesktopKeybdEvent(VK_F8, 0, 0, 0);
    DesktopKeybdEvent(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    DesktopKeybdEvent(VK_UP, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_SILENT, 0);
    DesktopKeybdEvent(VK_UP, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
    DesktopKeybdEvent('5', 0, 0, 0);
    DesktopKeybdEvent('5', 0, KEYEVENTF_KEYUP, 0);
    CHECK(AllKeysDelivered());
    CHECK(SameNotes({"37 down +i", "37 up +i", "119 down +i", "119 up +i", "38 down +x +i",
                     "38 up +x +i", "53 down +i", "13 down +i", "13 up +i", "53 up +i"},
                    hookSaw, "the hook saw"));
    CHECK(SameNotes(
        {"37 down", "37 up", "119 down", "119 up", "38 down", "38 up", "13 down", "13 up", "53 up"},
        windowGot, "the window got"));
    // The same keys in the event log, as the scenarios' transcripts tell them.
    const std::string events = ReadEvents();
    CHECK(Has(events, "\"class\":\"LayerTestKeys\",\"msg\":\"down\",\"vk\":37,\"name\":\"LEFT\"}"));
    CHECK(Has(events, "\"class\":\"LayerTestKeys\",\"msg\":\"up\",\"vk\":13,\"name\":\"ACTION\"}"));
    CHECK(!Has(events, "\"vk\":231"));  // VK_PACKET

    // What the layer mends: the desktop's own keybd_event takes 4 for a character, which the
    // window still gets as the key, but no hook does.
    hookSaw.clear();
    windowGot.clear();
    keybd_event(VK_LEFT, 0, KEYEVENTF_SILENT, 0);
    keybd_event(VK_LEFT, 0, KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
    CHECK(AllKeysDelivered());
    CHECK(SameNotes({"231 down +i", "231 up +i"}, hookSaw, "the hook saw, without the layer"));
    CHECK(SameNotes({"37 down", "37 up"}, windowGot, "the window got, without the layer"));

    UnhookWindowsHookEx(keyHook);
    DestroyWindow(window);
}

}  // namespace

int main() {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[32];
    std::swprintf(name, 32, L"quorvel-layer-%lu", GetCurrentProcessId());
    folder = std::wstring(temp) + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    // Wine may give the next run the same process id.
    DeleteFileW(EventsPath().c_str());
    SetEnvironmentVariableW(L"QUORVEL_EVENT_LOG", folder.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);

    RegistryPaths();
    RegistryAccessMasks();
    RegistryDeleteKey();
    Pictures();
    WorkArea();
    SoftKeyBar();
    Popup();
    Keystrokes();

    RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
    DeleteFileW((folder + L"\\text.jpg").c_str());
    DeleteFileW((folder + L"\\popup.jpg").c_str());
    std::printf("layer-on-wine: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
