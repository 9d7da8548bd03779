#include <atomic>

#include "display/picture_store.h"
#include "display/popup.h"
#include "display/popup_arrival.h"
#include "display/popup_gate.h"
#include "resources/resource_ids.h"
#include "shell/app_globals.h"

namespace {

// The thread whose popup is showing, 0 while none is: a popup it asks for meanwhile could only
// wait for itself. One word for all threads, as one popup shows at a time; thread-local
// storage would allocate on Windows.
std::atomic<DWORD> popupThread{0};

// Only indices of the picture table are valid; other selectors keep the current picture.
void ChoosePicture(LONG selector) {
    if (selector == kNextPictureSelector) return;
    if (selector == kRandomPictureSelector) {
        popupPicture = RandomIndex(1, highestPopupPicture);
    } else if (selector >= 0 && selector < kPictureSlots) {
        popupPicture = selector;
    }
}

// Copies at most the buffer's room; longer text is cut.
void CopyPopupText(LPCWSTR text) {
    int length = 0;
    while (length < kPopupTextCapacity - 1 && text[length] != 0) {
        popupText[length] = text[length];
        ++length;
    }
    popupText[length] = 0;
}

void RunPopupDialog() {
    HRSRC resource = FindResourceW(appInstance, MAKEINTRESOURCE(kPopupDialog), RT_DIALOG);
    HGLOBAL dialogTemplate = LoadResource(appInstance, resource);
    DialogBoxIndirectParamW(appInstance, static_cast<LPCDLGTEMPLATE>(dialogTemplate), nullptr,
                            PopupDialogProc, 0);
}

void AdvanceRotation() {
    const LONG next = popupRotation == highestPopupPicture ? 1 : popupRotation + 1;
    popupRotation = next;
    popupPicture = next;
}

}  // namespace

void ShowPopup(LPCWSTR text, LONG selector) {
    const DWORD self = GetCurrentThreadId();
    if (popupThread.load() == self) return;
    if (!EnterPopup()) return;
    ChoosePicture(selector);
    // The timer acts on no dialog until this popup's own dialog has its first message.
    popupDialog = nullptr;
    AwaitPopupDialog();
    HANDLE timer = CreateThread(nullptr, 0, PopupTimerThread, nullptr, 0, nullptr);
    if (timer != nullptr) {
        SetThreadPriority(timer, THREAD_PRIORITY_NORMAL);
        CloseHandle(timer);
        CopyPopupText(text);
        popupThread.store(self);
        RunPopupDialog();
        // A dialog that never came will not come now: the timer need not wait for it.
        GiveUpPopupDialog();
        popupThread.store(0);
    } else {
        // Without its timer nothing would close the popup: it is not shown at all.
        LeavePopup();
    }
    if (selector == kNextPictureSelector) AdvanceRotation();
    LeavePopup();
}
