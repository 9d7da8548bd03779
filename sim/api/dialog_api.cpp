// Dialog boxes: DialogBoxIndirectParamW with its modal loop, EndDialog from any thread, the
// shell's SHInitDialog, and dialog units.
#include <span>

#include "sim/device/api_call.h"
#include "sim/resources/dialog_template.h"
#include "sim/window/dialog_class.h"
#include "sim/window/dialog_modal_loop.h"
#include "sim/window/dialog_popup_events.h"
#include "sim/window/dialog_units.h"
#include "sim/window/window_creation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_show.h"

using namespace sim;

namespace {

// A template carries no size of its own: the parser reads only as far as the template goes.
constexpr std::size_t kTemplateReach = 0x10000;

}  // namespace

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    ApiCall call("DialogBoxIndirectParamW");
    call.Detail(HandleText(instance) + ", " + HandleText(owner) + ", " + std::to_string(initParam));
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return -1;
    Device& device = call.device();
    if (dialogTemplate == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const DeviceWindow* ownerWindow = owner == nullptr ? nullptr : Windows(device).Window(owner);
    if (owner != nullptr && ownerWindow == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const std::optional<DialogTemplate> parsed = ParseDialogTemplate(
        std::span(reinterpret_cast<const std::uint8_t*>(dialogTemplate), kTemplateReach), nullptr);
    if (!parsed) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // This device's dialogs have no controls, menus or classes of their own.
    if (parsed->itemCount != 0 || !parsed->menu.empty() || !parsed->windowClass.empty()) {
        call.SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return -1;
    }

    auto state = std::make_shared<DialogState>();
    state->proc = dialogProc;
    state->units = BaseUnitsFor(device.Config().profile,
                                (parsed->style & DS_SETFONT) != 0 ? parsed->pointSize : 0);
    // Placed in the owner's client area, or on the screen when there is none.
    const int originX = ownerWindow == nullptr ? 0 : ownerWindow->x;
    const int originY = ownerWindow == nullptr ? 0 : ownerWindow->y;
    DialogClass(device);
    HWND handle = CreateDeviceWindow(
        call, WindowCreation{parsed->exStyle, kDialogClassName, parsed->title.c_str(),
                             parsed->style & ~static_cast<DWORD>(WS_VISIBLE),
                             originX + HorizontalPixels(state->units, parsed->x),
                             originY + VerticalPixels(state->units, parsed->y),
                             HorizontalPixels(state->units, parsed->cx),
                             VerticalPixels(state->units, parsed->cy), owner, nullptr, instance,
                             nullptr});
    if (handle == nullptr) return -1;
    Windows(device).Window(handle)->dialog = state;
    DisableOwner(call, handle);

    CallWindowProcedure(call, handle, WM_INITDIALOG, 0, initParam);
    if (Windows(device).Window(handle) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // Shown even when its procedure ended it already, as the platform does.
    if ((parsed->style & WS_VISIBLE) != 0) ShowDeviceWindow(call, handle, SW_SHOWNORMAL);
    return RunModalLoop(call, handle);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    ApiCall call("EndDialog");
    call.Detail(HandleText(dialog) + ", " + std::to_string(result));
    if (call.Failed(ERROR_INVALID_WINDOW_HANDLE)) return FALSE;
    Device& device = call.device();
    DeviceWindow* window = Windows(device).Window(dialog);
    if (window == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window that is no dialog box fails without a code, as on the platform.
    if (!window->dialog) return FALSE;
    const std::shared_ptr<DialogState> state = window->dialog;
    const bool otherThread = window->tid != call.thread().tid;
    // Hidden as ShowWindow hides, its messages sent to the dialog's thread; the loop ends
    // only after that.
    EnableOwner(call, *state);
    window = Windows(device).Window(dialog);
    if (window != nullptr && window->visible) ShowDeviceWindow(call, dialog, SW_HIDE);
    state->ended = true;
    state->result = result;
    NoteDialogClosed(device, dialog);
    window = Windows(device).Window(dialog);
    if (otherThread && window != nullptr) WakeModalLoop(device, *window);
    return TRUE;
}

BOOL WINAPI SHInitDialog(PSHINITDLGINFO info) {
    ApiCall call("SHInitDialog");
    if (call.Failed(ERROR_INVALID_PARAMETER)) return FALSE;
    if (info == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    call.Detail(HandleText(info->hDlg) + ", " + std::to_string(info->dwMask) + ", " +
                std::to_string(info->dwFlags));
    Device& device = call.device();
    if (Windows(device).Window(info->hDlg) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if ((info->dwMask & SHIDIM_FLAGS) == 0) return TRUE;
    const DeviceProfile& profile = device.Config().profile;
    RECT place;
    if ((info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) != 0) {
        // Everything below the status bar, the soft-key bar's room included.
        place = RECT{0, profile.statusBarHeight, profile.width, profile.height};
    } else if ((info->dwFlags & SHIDIF_SIZEDLG) != 0) {
        const ScreenRect& work = device.WorkArea();
        place = RECT{work.left, work.top, work.right, work.bottom};
    } else {
        return TRUE;
    }
    // The shell places the dialog as any program would.
    HWND dialog = info->hDlg;
    call.Unlocked([&] {
        SetWindowPos(dialog, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    });
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    ApiCall call("MapDialogRect");
    const DeviceWindow* window = Windows(call.device()).Window(dialog);
    if (window == nullptr || !window->dialog || rect == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DialogBaseUnits& units = window->dialog->units;
    *rect = RECT{HorizontalPixels(units, rect->left), VerticalPixels(units, rect->top),
                 HorizontalPixels(units, rect->right), VerticalPixels(units, rect->bottom)};
    call.Detail(HandleText(dialog) + " -> " + RectText(rect));
    return TRUE;
}
