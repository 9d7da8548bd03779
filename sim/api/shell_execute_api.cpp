// ShellExecuteEx: the shell starts the applications it knows by their file, and brings an
// application forward instead of starting it twice.
#include <cstdio>

#include "sim/apps/browser/browser_app.h"
#include "sim/device/api_call.h"
#include "sim/shell/navigate_back.h"
#include "sim/text/unicode_text.h"
#include "sim/window/activation.h"
#include "sim/window/window_manager.h"

using namespace sim;

namespace {

// RunningBrowser and the start in ShellExecuteEx both use the narrowed form of this path, and the
// process image must equal it exactly, case included. If only one of them changed, a running
// browser could go unnoticed and be started again.
constexpr WCHAR kBrowserFile[] = u"\\Windows\\iexplore.exe";
constexpr std::uintptr_t kNoFile = 2;          // SE_ERR_FNF, in hInstApp
constexpr std::uintptr_t kNoAssociation = 31;  // SE_ERR_NOASSOC
constexpr std::uintptr_t kStarted = 33;        // above 32: success

// The running browser's process, or 0.
std::uint32_t RunningBrowser(Device& device) {
    for (const auto& [pid, process] : device.Processes().AllProcesses()) {
        // An ended process can still be in the list, so it is passed over; otherwise a closed
        // browser would count as running and never start again.
        if (!process.ended && process.image == Narrow(kBrowserFile)) return pid;
    }
    return 0;
}

// Gives the frontmost window of the process that is not being destroyed, or null when it has none.
HWND MainWindowOf(Device& device, std::uint32_t pid) {
    for (HWND handle : Windows(device).ZOrderFrontFirst()) {
        const DeviceWindow* window = Windows(device).Window(handle);
        if (window != nullptr && window->pid == pid && !window->destroying) return handle;
    }
    return nullptr;
}

HMODULE BrowserModule(const Device& device) {
    return device.Modules().Named(u"iexplore.exe");
}

// The work area's window, and at its first page Back goes back as the phone's shell does.
browser::BrowserPlace PhoneBrowserPlace() {
    browser::BrowserPlace place;
    place.backFromFirstPage = NavigateBack;
    return place;
}

// Reports one refusal in both places a caller may look, hInstApp and the last error. Here `info`
// must not be null, so this serves only after the size check.
BOOL Refuse(ApiCall& call, SHELLEXECUTEINFO* info, DWORD error, std::uintptr_t code) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(code);
    call.SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    ApiCall call("ShellExecuteEx");
    if (info != nullptr) {
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%x", static_cast<unsigned>(info->fMask));
        call.Detail(std::string(mask) + ", " + HandleText(info->hwnd) + ", " +
                    TextArg(info->lpVerb) + ", " + TextArg(info->lpFile) + ", " +
                    TextArg(info->lpParameters) + ", " + TextArg(info->lpDirectory) + ", " +
                    std::to_string(info->nShow));
    }
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before the checks below, so a caller who asked for a process handle finds null after
    // a refusal and not whatever the field held before.
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0) info->hProcess = nullptr;
    if (call.Failed(ERROR_FILE_NOT_FOUND)) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(kNoFile);
        return FALSE;
    }
    if (info->lpFile == nullptr || !EqualsIgnoringCase(info->lpFile, kBrowserFile)) {
        return Refuse(call, info, ERROR_FILE_NOT_FOUND, kNoFile);
    }
    // A null or empty verb means the default action, taken here as "open". With the browser's
    // path, "OPEN" passes too, while "print" ends with hInstApp 31.
    if (info->lpVerb != nullptr && info->lpVerb[0] != 0 &&
        !EqualsIgnoringCase(info->lpVerb, u"open")) {
        return Refuse(call, info, ERROR_NO_ASSOCIATION, kNoAssociation);
    }
    Device& device = call.device();
    std::uint32_t pid = RunningBrowser(device);
    // A running browser without a usable window is left as it is, and the call still succeeds.
    if (pid != 0) {
        // Already running: its window comes forward.
        if (HWND window = MainWindowOf(device, pid)) MakeForeground(device, &call, window);
    } else {
        pid = device.StartProcess(Narrow(kBrowserFile), BrowserModule(device), false,
                                  [] { return browser::RunBrowser(PhoneBrowserPlace()); });
    }
    // Done for both branches, so the handle stands for the browser's process whether it was just
    // started or already running. It is added under the calling process's pid, and as in Win32 the
    // caller closes it.
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0) {
        auto process = std::make_shared<ProcessObject>();
        process->pid = pid;
        info->hProcess = device.Handles().Add(process, call.pid());
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    return TRUE;
}
