#include "display/popup_arrival.h"

#include <atomic>

#include "platform.h"

namespace {

enum PopupArrival : LONG { kDialogAwaited, kDialogCame, kDialogGivenUp };

// Written by the dialog's thread and the timer thread; whichever comes first decides.
std::atomic<LONG> popupArrival{kDialogAwaited};

}  // namespace

void AwaitPopupDialog() {
    popupArrival.store(kDialogAwaited);
}

bool NotePopupDialogCame() {
    LONG awaited = kDialogAwaited;
    return popupArrival.compare_exchange_strong(awaited, kDialogCame) || awaited == kDialogCame;
}

bool PopupDialogCame() {
    return popupArrival.load() == kDialogCame;
}

bool PopupDialogGivenUp() {
    return popupArrival.load() == kDialogGivenUp;
}

bool GiveUpPopupDialog() {
    LONG awaited = kDialogAwaited;
    return popupArrival.compare_exchange_strong(awaited, kDialogGivenUp) ||
           awaited == kDialogGivenUp;
}
