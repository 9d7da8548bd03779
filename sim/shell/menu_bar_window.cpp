#include "sim/shell/menu_bar_window.h"

#include "sim/device/api_call.h"
#include "sim/resources/menu_bar_resource.h"
#include "sim/shell/navigate_back.h"
#include "sim/window/window_creation.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// Back's default handling, which the phone's bar does for its owner: back to the window that
// was in front before.
LRESULT OnBack(HWND bar) {
    HWND owner = nullptr;
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        const DeviceWindow* window = Windows(device).Window(bar);
        if (window == nullptr) return 0;
        owner = window->owner;
    }
    NavigateBack(owner);
    return 0;
}

}  // namespace

LRESULT CALLBACK MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYUP && wParam == VK_TBACK) return OnBack(window);
    if (message != WM_KEYUP || (wParam != VK_TSOFT1 && wParam != VK_TSOFT2)) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // A soft key acts when it is released, as on the phone.
    HWND owner = nullptr;
    UINT command = 0;
    {
        Device& device = Device::Get();
        std::lock_guard lock(device.mutex);
        const DeviceWindow* bar = Windows(device).Window(window);
        if (bar == nullptr) return 0;
        std::size_t index = wParam == VK_TSOFT1 ? 0 : 1;
        if (index >= bar->softKeys.size()) return 0;
        owner = bar->owner;
        command = bar->softKeys[index].command;
    }
    SendMessageW(owner, WM_COMMAND, command, 0);
    return 0;
}

}  // namespace sim

using namespace sim;

BOOL WINAPI SHCreateMenuBar(PSHMENUBARINFO info) {
    ApiCall call("SHCreateMenuBar");
    if (call.Failed(ERROR_NOT_ENOUGH_MEMORY)) return FALSE;
    Device& device = call.device();
    if (info == nullptr || info->cbSize != sizeof(SHMENUBARINFO)) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    call.Detail(HandleText(info->hwndParent) + ", " + std::to_string(info->nToolBarId));
    DeviceWindow* owner = Windows(device).Window(info->hwndParent);
    if (owner == nullptr || owner->pid != call.pid()) {
        call.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A Smartphone bar has no bitmaps.
    if (info->nBmpId != 0 || info->cBmpImages != 0) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<SoftKey> buttons;
    if ((info->dwFlags & SHCMBF_EMPTYBAR) == 0) {
        const DeviceModule* module = device.Modules().Find(info->hInstRes);
        if (module == nullptr || !module->resources) {
            call.SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return FALSE;
        }
        const ResourceFile& resources = *module->resources;
        auto id = static_cast<std::uint16_t>(info->nToolBarId);
        const ResourceEntry* data = resources.Find(ResourceKey::Number(kResourceTypeRcdata),
                                                   ResourceKey::Number(id));  // RT_RCDATA
        if (data == nullptr) {
            call.SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
        std::string error;
        std::optional<MenuBarResource> layout = ParseMenuBarResource(data->data, &error);
        // One or two buttons, text only, with a menu resource of the bar's own.
        if (!layout || layout->buttons.empty() || layout->buttons.size() > 2 ||
            resources.Find(ResourceKey::Number(kResourceTypeMenu),
                           ResourceKey::Number(layout->menuId)) == nullptr) {
            call.SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (const MenuBarButton& button : layout->buttons) {
            if (button.image != kMenuBarNoImage) {
                call.SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            std::optional<std::u16string_view> label = resources.String(button.labelStringId);
            buttons.push_back(
                SoftKey{button.command, label ? std::u16string(*label) : std::u16string()});
        }
    }
    const DeviceProfile& profile = device.Config().profile;
    HWND bar = CreateDeviceWindow(
        call, WindowCreation{0, kMenuBarClass, u"", 0, 0, profile.height - profile.softKeyBarHeight,
                             profile.width, profile.softKeyBarHeight, info->hwndParent, nullptr,
                             info->hInstRes, nullptr});
    DeviceWindow* barWindow = Windows(device).Window(bar);
    owner = Windows(device).Window(info->hwndParent);
    if (barWindow == nullptr || owner == nullptr) return FALSE;
    barWindow->isMenuBar = true;
    Windows(device).SetMenuBar(*owner, *barWindow, std::move(buttons));
    info->hwndMB = bar;
    return TRUE;
}
