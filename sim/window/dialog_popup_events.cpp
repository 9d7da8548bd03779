#include "sim/window/dialog_popup_events.h"

#include "sim/text/event_names.h"
#include "sim/window/window_manager.h"

namespace sim {

namespace {

// The dialog a paint DC draws into, while its popup has not been shown yet.
DialogState* UnshownDialogOf(Device& device, HDC dc) {
    const GdiObject* context = device.GdiObjects().FindDc(dc);
    if (context == nullptr || context->kind != GdiKind::PaintDc) return nullptr;
    DeviceWindow* window = Windows(device).Window(context->window);
    if (window == nullptr || !window->dialog || window->dialog->shown) return nullptr;
    return window->dialog.get();
}

bool Reported(Device& device, const DeviceWindow& window) {
    const DeviceProcess* process = device.Processes().Process(window.pid);
    return process != nullptr && !process->system;
}

}  // namespace

void NoteDrawnText(Device& device, HDC dc, std::u16string_view text) {
    DialogState* dialog = UnshownDialogOf(device, dc);
    if (dialog == nullptr || dialog->drewText) return;
    dialog->drewText = true;
    dialog->text = std::u16string(text);
}

void NoteDrawnPicture(Device& device, HDC destination, HDC source) {
    DialogState* dialog = UnshownDialogOf(device, destination);
    if (dialog == nullptr || dialog->picture >= 0) return;
    const GdiObject* context = device.GdiObjects().FindDc(source);
    if (context == nullptr) return;
    const GdiObject* bitmap = device.GdiObjects().Find(context->bitmap, GdiKind::Bitmap);
    if (bitmap != nullptr) dialog->picture = bitmap->pictureNumber;
}

void NotePaintEnded(Device& device, HWND handle) {
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr || !window->dialog || !window->visible) return;
    DialogState& dialog = *window->dialog;
    if (dialog.shown) return;
    dialog.shown = true;
    dialog.shownAt = device.Now();
    if (!Reported(device, *window)) return;
    device.Emit(dialog.shownAt, events::kPopupShow,
                {{"hwnd", HandleNumber(handle)},
                 {"text", Narrow(dialog.text)},
                 {"picture", std::int64_t{dialog.picture}}});
}

void NoteDialogClosed(Device& device, HWND handle) {
    DeviceWindow* window = Windows(device).Window(handle);
    if (window == nullptr || !window->dialog) return;
    DialogState& dialog = *window->dialog;
    if (!dialog.shown || dialog.closed) return;
    dialog.closed = true;
    if (!Reported(device, *window)) return;
    const std::uint32_t now = device.Now();
    device.Emit(
        now, events::kPopupClose,
        {{"hwnd", HandleNumber(handle)}, {"ms", static_cast<std::int64_t>(now - dialog.shownAt)}});
}

}  // namespace sim
