#include "sim/window/window_creation.h"

#include "sim/text/event_names.h"
#include "sim/window/activation.h"
#include "sim/window/window_manager.h"
#include "sim/window/window_procedure.h"
#include "sim/window/window_removal.h"
#include "sim/window/window_show.h"

namespace sim {

HWND CreateDeviceWindow(ApiCall& call, const WindowCreation& creation) {
    Device& device = call.device();
    const WindowClass* windowClass =
        creation.className == nullptr
            ? nullptr
            : Windows(device).Classes().Find(call.pid(), creation.className);
    if (windowClass == nullptr) {
        call.SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (creation.parent != nullptr && Windows(device).Window(creation.parent) == nullptr) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const bool child = (creation.style & WS_CHILD) != 0;
    if (child && creation.parent == nullptr) {
        call.SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    DeviceWindow window;
    window.windowClass = *windowClass;
    window.title = FromWide(creation.windowName);
    window.style = creation.style & ~static_cast<DWORD>(WS_VISIBLE);
    window.exStyle = creation.exStyle;
    window.tid = call.thread().tid;
    window.pid = call.pid();
    window.instance = creation.instance;
    window.topmost = (creation.exStyle & WS_EX_TOPMOST) != 0;
    if (child) {
        window.parent = creation.parent;
    } else {
        // A top-level window's "parent" is its owner, and owners are top-level windows.
        window.owner = TopLevelOf(device, creation.parent);
    }
    // Top-level windows placed by default fill the work area.
    const ScreenRect& work = device.WorkArea();
    bool defaultPlace = creation.x == CW_USEDEFAULT;
    bool defaultSize = creation.width == CW_USEDEFAULT;
    window.x = defaultPlace ? (child ? 0 : work.left) : creation.x;
    window.y = defaultPlace ? (child ? 0 : work.top) : creation.y;
    window.width = defaultSize ? (child ? 0 : work.Width()) : creation.width;
    window.height = defaultSize ? (child ? 0 : work.Height()) : creation.height;
    window = Windows(device).Add(std::move(window));
    HWND handle = window.handle;
    if (!device.Processes().IsSystem(call.pid())) {
        device.Emit(events::kWindowCreate, {{"hwnd", HandleNumber(handle)},
                                            {"pid", std::int64_t{call.pid()}},
                                            {"class", Narrow(window.windowClass.name)},
                                            {"title", Narrow(window.title)},
                                            {"x", std::int64_t{window.x}},
                                            {"y", std::int64_t{window.y}},
                                            {"width", std::int64_t{window.width}},
                                            {"height", std::int64_t{window.height}}});
    }

    CREATESTRUCTW create = {creation.param,
                            creation.instance,
                            creation.menu,
                            creation.parent,
                            window.height,
                            window.width,
                            window.y,
                            window.x,
                            static_cast<LONG>(creation.style),
                            creation.windowName,
                            creation.className,
                            creation.exStyle};
    LRESULT created =
        CallWindowProcedure(call, handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    if (created == -1 || Windows(device).Window(handle) == nullptr) {
        // A window that refused its creation never lived: it gets WM_NCDESTROY alone.
        if (DeviceWindow* refused = Windows(device).Window(handle)) {
            refused->destroying = true;
            CallWindowProcedure(call, handle, WM_NCDESTROY, 0, 0);
            RemoveWindow(device, handle);
        }
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SendCreationSize(call, handle);
    if ((creation.style & WS_VISIBLE) != 0 && Windows(device).Window(handle) != nullptr) {
        ShowDeviceWindow(call, handle, SW_SHOW);
    }
    return handle;
}

}  // namespace sim
