// The driver's view of popups, from the popup-show and popup-close events.
#include "sim/device/device.h"
#include "sim/driver/driver.h"
#include "sim/text/event_names.h"

namespace sim {

std::vector<PopupInfo> Driver::Popups() const {
    std::vector<PopupInfo> popups;
    for (const DeviceEvent& event : Events()) {
        const auto hwnd = static_cast<std::uintptr_t>(event.Int("hwnd", 0));
        if (event.event == events::kPopupShow) {
            PopupInfo popup;
            popup.hwnd = hwnd;
            popup.text = event.Text("text");
            popup.picture = static_cast<int>(event.Int("picture"));
            popup.shownAt = event.t;
            popups.push_back(std::move(popup));
        } else if (event.event == events::kPopupClose) {
            for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
                if (it->hwnd != hwnd || it->closed) continue;
                it->closed = true;
                it->closedAt = event.t;
                it->ms = event.Int("ms", 0);
                break;
            }
        }
    }
    return popups;
}

std::optional<PopupInfo> Driver::WaitForPopup(std::size_t index, Milliseconds timeout) const {
    std::optional<PopupInfo> found;
    WaitUntil(
        [&] {
            std::vector<PopupInfo> popups = Popups();
            if (popups.size() > index) found = popups[index];
            return found.has_value();
        },
        timeout);
    return found;
}

std::optional<PopupInfo> Driver::WaitForPopupClosed(std::size_t index, Milliseconds timeout) const {
    std::optional<PopupInfo> found;
    WaitUntil(
        [&] {
            std::vector<PopupInfo> popups = Popups();
            if (popups.size() > index && popups[index].closed) found = popups[index];
            return found.has_value();
        },
        timeout);
    return found;
}

}  // namespace sim
