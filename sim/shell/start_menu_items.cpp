#include "sim/shell/start_menu_items.h"

#include "sim/device/device.h"
#include "sim/device/program_start.h"
#include "sim/text/event_names.h"

namespace sim {

namespace {

constexpr std::size_t kQuorvel = 0;
constexpr WCHAR kStartMenuBrowserFile[] = u"\\Windows\\iexplore.exe";

void StartQuorvel() {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    std::string why = "the phone has no program image";
    if (device.Startup().ProgramModule() == nullptr ||
        StartProgramCopy(device, SW_SHOW, &why) == 0) {
        device.Emit(events::kStartMenu, {{"action", std::string("refused")},
                                         {"item", StartMenuItems()[kQuorvel].name},
                                         {"why", why}});
    }
}

void StartBrowser() {
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof(info);
    info.lpVerb = u"open";
    info.lpFile = kStartMenuBrowserFile;
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
}

}  // namespace

const std::vector<StartMenuItem>& StartMenuItems() {
    static const std::vector<StartMenuItem> items = {
        {u"Quorvel", "Quorvel"},
        {u"Internet Explorer", "Internet Explorer"},
    };
    return items;
}

void RunStartMenuItem(std::size_t index) {
    if (index >= StartMenuItems().size()) return;
    if (index == kQuorvel) {
        StartQuorvel();
    } else {
        StartBrowser();
    }
}

}  // namespace sim
