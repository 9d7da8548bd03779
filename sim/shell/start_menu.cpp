#include "sim/shell/start_menu.h"

#include <string>

#include "sim/device/device.h"
#include "sim/shell/own_soft_keys.h"
#include "sim/shell/start_menu_items.h"
#include "sim/text/event_names.h"

namespace sim {

namespace {

constexpr COLORREF kSelectedColour = RGB(0x00, 0x33, 0xCC);
constexpr COLORREF kSelectedText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kItemText = RGB(0x00, 0x00, 0x00);
constexpr int kRowPadding = 6;

void Tell(const char* action, const std::string& item = std::string()) {
    Device& device = Device::Get();
    std::lock_guard lock(device.mutex);
    if (item.empty()) {
        device.Emit(events::kStartMenu, {{"action", std::string(action)}});
    } else {
        device.Emit(events::kStartMenu, {{"action", std::string(action)}, {"item", item}});
    }
}

int RowHeight(HDC dc) {
    RECT line = {0, 0, 0, 0};
    DrawTextW(dc, u"0", -1, &line, DT_CALCRECT | DT_SINGLELINE);
    return line.bottom - line.top + kRowPadding;
}

}  // namespace

StartMenu& TheStartMenu() {
    static StartMenu& menu = *new StartMenu();  // the shell's thread may outlive statics
    return menu;
}

bool StartMenu::Make() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kStartMenuClass;
    RegisterClassW(&windowClass);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    window_ = CreateWindowExW(0, kStartMenuClass, u"Start", WS_POPUP, work.left, work.top,
                              work.right - work.left, work.bottom - work.top, nullptr, nullptr,
                              nullptr, nullptr);
    if (window_ == nullptr) return false;
    GiveOwnSoftKeys(window_, u"Select", u"Back");
    return true;
}

void StartMenu::Open() {
    if (window_ == nullptr && !Make()) return;
    selected_ = 0;
    InvalidateRect(window_, nullptr, TRUE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
    Tell("open");
}

void StartMenu::Close() {
    if (window_ == nullptr || !IsWindowVisible(window_)) return;
    Hide();
    Tell("close");
}

void StartMenu::Hide() {
    ShowWindow(window_, SW_HIDE);
}

void StartMenu::Choose(std::size_t index) {
    if (index >= StartMenuItems().size()) return;
    Tell("choose", StartMenuItems()[index].name);
    // The list goes first: the program then comes in front of the Home screen.
    Hide();
    RunStartMenuItem(index);
}

void StartMenu::OnKeyDown(WPARAM vk) {
    const std::size_t count = StartMenuItems().size();
    // The selection goes round from the last program to the first and back.
    if (vk == VK_DOWN) {
        selected_ = (selected_ + 1) % count;
    } else if (vk == VK_UP) {
        selected_ = (selected_ + count - 1) % count;
    } else {
        return;
    }
    InvalidateRect(window_, nullptr, TRUE);
}

// The choosing keys act when they are released, as soft keys do: the program started gets
// no lone release.
void StartMenu::OnKeyUp(WPARAM vk) {
    if (vk == VK_RETURN || vk == VK_TSOFT1) {
        Choose(selected_);
    } else if (vk >= '1' && vk <= '9') {
        Choose(static_cast<std::size_t>(vk - '1'));
    } else if (vk == VK_TBACK || vk == VK_TSOFT2) {
        Close();
    }
}

void StartMenu::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (dc != nullptr) {
        RECT client = {};
        GetClientRect(window_, &client);
        const int row = RowHeight(dc);
        HBRUSH selection = CreateSolidBrush(kSelectedColour);
        SetBkMode(dc, TRANSPARENT);
        const std::vector<StartMenuItem>& items = StartMenuItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            RECT band = {0, static_cast<LONG>(i) * row, client.right,
                         static_cast<LONG>(i + 1) * row};
            if (i == selected_) FillRect(dc, &band, selection);
            SetTextColor(dc, i == selected_ ? kSelectedText : kItemText);
            const std::u16string text =
                std::u16string(1, static_cast<char16_t>(u'1' + i)) + u"  " + items[i].label;
            RECT place = {band.left + kRowPadding, band.top, band.right, band.bottom};
            DrawTextW(dc, text.c_str(), -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        DeleteObject(selection);
    }
    EndPaint(window_, &paint);
}

LRESULT CALLBACK StartMenu::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StartMenu& menu = TheStartMenu();
    switch (message) {
        case WM_KEYDOWN:
            menu.OnKeyDown(wParam);
            return 0;
        case WM_KEYUP:
            menu.OnKeyUp(wParam);
            return 0;
        case WM_PAINT:
            if (window != menu.window_) break;
            menu.OnPaint();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace sim
