// What a conformance case needs from outside the platform calls it tests: keys pressed as the
// keyboard presses them, a second thread or process, waiting with the messages pumped, and
// windows that record the messages they receive. The same on the device and on Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sim/platform/device_platform.h"

namespace host {

// Long enough for anything either platform does; short enough that a hang fails fast.
constexpr DWORD kPatienceMs = 5000;

// --- Keys, from outside every program (the keypad on the device, SendInput on Windows) ----
void PressKey(BYTE vk);
void ReleaseKey(BYTE vk);
void TapKey(BYTE vk);

// A key no case uses: FlushInput sends it through the input system as a marker.
constexpr BYTE kMarkerKey = 0x87;  // VK_F24

// --- Waiting ----------------------------------------------------------------------------
// Gets, translates and dispatches the calling thread's messages until `done` holds; false
// when it did not hold within the timeout.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs);
// Pumps for a while: only to show that something does not happen.
void PumpFor(DWORD ms);
// Taps the marker key and pumps until its release came back to the calling thread: every
// key pressed before it has gone through the hook chain and been delivered. The focus window
// must be one of the calling thread's. Marker messages are never dispatched.
bool FlushInput(DWORD timeoutMs = kPatienceMs);

// --- Threads and processes ----------------------------------------------------------------
// A thread of the calling process running `body`; JoinThread waits for its body to end,
// pumping the caller's messages meanwhile, and closes it.
HANDLE StartThread(std::function<void()> body);
bool JoinThread(HANDLE thread, DWORD timeoutMs = kPatienceMs);

// A second process running the role of that name (CONFORMANCE_ROLE).
struct Process {
    std::uintptr_t id = 0;
};
Process StartProcess(const char* role);
bool WaitProcess(Process process, DWORD timeoutMs, DWORD* exitCode);

// --- The platform's C runtime ----------------------------------------------------------------
// On the device the cases are compiled beside the device itself, where fopen, fwrite, fclose
// and rand are the host's C library: these reach the device's runtime there, as the
// program's calls do, and the C runtime on Windows.
std::FILE* RuntimeFopen(const char* path, const char* mode);
std::size_t RuntimeFwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file);
int RuntimeFclose(std::FILE* file);
int RuntimeRand();
// A file at the root of the file system the program's "\\name" reaches: the device's root,
// and on Windows C:\ (Wine takes "\\name" to the root of the host's own file system).
std::string RootPath(const char* name);

// --- Windows that record what they receive ------------------------------------------------
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// A window of class "ConformanceLog" (white background; DefWindowProcW answers unless its
// handler does). Recording starts with the first message the window receives; `handler`
// answers from the first message on.
HWND CreateLogWindow(DWORD style, DWORD exStyle = 0, HWND parent = nullptr, int x = 0, int y = 0,
                     int width = 100, int height = 100, LPCWSTR title = TEXT("Log"),
                     Handler handler = nullptr);
// Answers the window's messages first; a handler that gives nothing leaves the message to
// DefWindowProcW. Set it from the window's own thread or before the window gets messages.
void SetHandler(HWND window, Handler handler);
// What the window received, in order, keeping only `messages` (the platforms send many
// other messages besides: always filter).
std::vector<Received> ReceivedOf(HWND window, std::initializer_list<UINT> messages);
std::vector<UINT> MessagesOf(HWND window, std::initializer_list<UINT> messages);
void ClearLog();

}  // namespace host
