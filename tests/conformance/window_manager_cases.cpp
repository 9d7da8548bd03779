// The window manager: creation, the window search, activation and focus with the messages
// that announce them, showing and hiding, the window order and the foreground.
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/journal.h"
#include "conformance/test_host.h"

using journal::Activate;
using journal::Changed;
using journal::Changing;
using journal::Journal;
using journal::KillFocus;
using journal::Pair;
using journal::Plain;
using journal::SetFocusTo;
using journal::ShowMessage;

namespace {

constexpr DWORD kUntouched = 0xDEADBEEF;
constexpr UINT kShown = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
constexpr UINT kHidden = SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW;
constexpr UINT kHiddenForDestroy = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW;
constexpr UINT kQuiet = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;

// The messages of activation, focus, showing and placing.
#define WINDOW_MANAGER_MESSAGES                                                  \
    WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, \
        WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, WM_CREATE, WM_DESTROY, WM_NCDESTROY

bool BecomesForeground(HWND window) {
    return host::PumpUntil([&] { return GetForegroundWindow() == window; });
}

// The windows among `ours`, front first, as GetWindow walks the order.
std::vector<HWND> OrderOf(std::initializer_list<HWND> ours) {
    std::vector<HWND> order;
    for (HWND window = GetWindow(*ours.begin(), GW_HWNDFIRST); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (std::find(ours.begin(), ours.end(), window) != ours.end()) order.push_back(window);
    }
    return order;
}

HWND ShownPopup(Journal& journal, const char* name, int x = 0) {
    HWND window = journal.Create(name, WS_POPUP | WS_VISIBLE, nullptr, x, 0);
    BecomesForeground(window);
    return window;
}

// Fails the case, naming both lists, when `actual` is not `expected`.
void CheckMessages(int line, const std::vector<UINT>& actual, const std::vector<UINT>& expected) {
    if (actual == expected) return;
    auto show = [](const std::vector<UINT>& messages) {
        std::string text;
        for (UINT message : messages) text += std::string(" ") + journal::MessageName(message);
        return text;
    };
    conformance::Fail(__FILE__, line,
                      "messages were" + show(actual) + ", expected" + show(expected));
}

// Pumps until the windows among `ours` are in `expected` order (the desktop may reorder
// them only once it has heard from its window system).
bool ComesInOrder(std::initializer_list<HWND> ours, const std::vector<HWND>& expected) {
    return host::PumpUntil([&] { return OrderOf(ours) == expected; });
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPlainClass(LPCWSTR name) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

HWND CreatePlain(LPCWSTR className, LPCWSTR title, DWORD style = WS_POPUP, HWND parent = nullptr) {
    return CreateWindowExW(0, className, title, style, 0, 0, 50, 50, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------

namespace {

LRESULT createAnswer = 0;
std::vector<UINT> creationMessages;
CREATESTRUCTW createSeen = {};

LRESULT CALLBACK CreationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) {
        creationMessages.push_back(message);
    }
    if (message == WM_CREATE) {
        createSeen = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        return createAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

CONFORMANCE_CASE(Creation, OnlyCreateAnsweringMinusOneGivesNoWindow) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CreationProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TEXT("Creation");
    REQUIRE(RegisterClassW(&windowClass) != 0);
    struct Case {
        LRESULT answer;
        bool created;
    };
    const Case cases[] = {{-1, false}, {0, true}, {1, true}, {-2, true}};
    int param = 0;
    for (const Case& c : cases) {
        createAnswer = c.answer;
        creationMessages.clear();
        createSeen = {};
        HWND window = CreateWindowExW(0, TEXT("Creation"), TEXT("Created"), WS_POPUP, 5, 6, 70, 80,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), &param);
        CHECK_EQ(static_cast<void*>(&param), createSeen.lpCreateParams);
        CHECK_EQ(5, createSeen.x);
        CHECK_EQ(6, createSeen.y);
        CHECK_EQ(70, createSeen.cx);
        CHECK_EQ(80, createSeen.cy);
        if (c.created) {
            CHECK(window != nullptr);
            CHECK_EQ(window, FindWindowW(TEXT("Creation"), TEXT("Created")));
            CheckMessages(__LINE__, creationMessages, {WM_CREATE});
            DestroyWindow(window);
        } else {
            CHECK_EQ(nullptr, window);
            CHECK_EQ(nullptr, FindWindowW(TEXT("Creation"), TEXT("Created")));
            // It never lived: no WM_DESTROY.
            CheckMessages(__LINE__, creationMessages, {WM_CREATE, WM_NCDESTROY});
        }
    }
    SetLastError(kUntouched);
    CHECK_EQ(nullptr, CreatePlain(TEXT("NoSuchClass"), TEXT("x")));
    CHECK_EQ(ERROR_CLASS_DOES_NOT_EXIST, GetLastError());
}

CE_DIFFERENCE_CASE(Creation, DefaultPlaceOfATopLevelWindow,
                   "Windows CE documentation: Overlapped Windows: a primary window should fill "
                   "the screen, and CW_USEDEFAULT as its width and height gives it that size") {
    HWND window = host::CreateLogWindow(WS_POPUP, 0, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT);
    REQUIRE(window != nullptr);
    RECT rect = {-1, -1, -1, -1};
    REQUIRE(GetWindowRect(window, &rect));
    if (conformance::OnDevice()) {
        // The work area: the screen between the status bar and the soft-key bar.
        RECT work = {};
        REQUIRE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        CHECK_EQ(work.left, rect.left);
        CHECK_EQ(work.top, rect.top);
        CHECK_EQ(work.right, rect.right);
        CHECK_EQ(work.bottom, rect.bottom);
    } else {
        // A pop-up placed by default starts in the corner, with no size.
        CHECK_EQ(0, rect.left);
        CHECK_EQ(0, rect.top);
        CHECK_EQ(0, rect.right);
        CHECK_EQ(0, rect.bottom);
    }
}

CONFORMANCE_CASE(Creation, PopupAndChildGetSizeAndPlaceAtOnceOverlappedWhenFirstShown) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND popup = journal.Create("popup", WS_POPUP, nullptr, 5, 6, 70, 80);
    HWND child = journal.Create("child", WS_CHILD, popup, 3, 4, 20, 30);
    EXPECT_JOURNAL(
        journal, Plain(popup, WM_CREATE), Plain(popup, WM_SIZE, SIZE_RESTORED, Pair(70, 80)),
        Plain(popup, WM_MOVE, 0, Pair(5, 6)), Plain(child, WM_CREATE),
        Plain(child, WM_SIZE, SIZE_RESTORED, Pair(20, 30)), Plain(child, WM_MOVE, 0, Pair(3, 4)));

    // An overlapped window's come after its first WM_WINDOWPOSCHANGED. (Its client area
    // differs between the platforms: a desktop frame has a caption.)
    HWND overlapped = journal.Create("overlapped", WS_OVERLAPPED, nullptr, 5, 6, 70, 80);
    REQUIRE(overlapped != nullptr);
    std::vector<UINT> messages;
    for (const journal::Entry& entry : journal.Entries()) {
        if (entry.window == overlapped) messages.push_back(entry.message);
    }
    CheckMessages(__LINE__, messages, {WM_CREATE});
    journal.Clear();
    ShowWindow(overlapped, SW_SHOWNA);
    messages.clear();
    for (const journal::Entry& entry : journal.Entries()) messages.push_back(entry.message);
    CheckMessages(__LINE__, messages,
                  {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    journal.Clear();
    ShowWindow(overlapped, SW_HIDE);
    ShowWindow(overlapped, SW_SHOWNA);
    for (const journal::Entry& entry : journal.Entries()) {
        CHECK(entry.message != WM_SIZE && entry.message != WM_MOVE);
    }
}

CONFORMANCE_CASE(Creation, VisiblePopupIsShownAndActivatedBeforeCreateWindowReturns) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND first = ShownPopup(journal, "first");
    journal.Clear();
    HWND second = journal.Create("second", WS_POPUP | WS_VISIBLE, nullptr, 10, 20, 30, 40);
    REQUIRE(second != nullptr);
    EXPECT_JOURNAL(journal, Plain(second, WM_CREATE),
                   Plain(second, WM_SIZE, SIZE_RESTORED, Pair(30, 40)),
                   Plain(second, WM_MOVE, 0, Pair(10, 20)), ShowMessage(second, TRUE),
                   Changing(second, kShown), Activate(first, WA_INACTIVE, second),
                   Activate(second, WA_ACTIVE, first), KillFocus(first, second),
                   SetFocusTo(second, first), Changed(second, kShown));
    CHECK_EQ(second, GetForegroundWindow());
    CHECK_EQ(second, GetActiveWindow());
    CHECK_EQ(second, GetFocus());
}

// --- The window search --------------------------------------------------------------------

CONFORMANCE_CASE(FindWindow, SeesHiddenTopLevelWindowsAndComparesWithoutCase) {
    RegisterPlainClass(TEXT("Finder"));
    RegisterPlainClass(TEXT("Other"));
    HWND hidden = CreatePlain(TEXT("Finder"), TEXT("Hidden One"));
    HWND shown = CreatePlain(TEXT("Finder"), TEXT("Shown One"));
    REQUIRE(hidden != nullptr);
    REQUIRE(shown != nullptr);
    ShowWindow(shown, SW_SHOW);
    CreatePlain(TEXT("Finder"), TEXT("Child One"), WS_CHILD, shown);
    DestroyWindow(CreatePlain(TEXT("Finder"), TEXT("Destroyed One")));
    struct Search {
        LPCWSTR className;
        LPCWSTR title;
        HWND expected;
    };
    const Search searches[] = {
        {TEXT("Finder"), TEXT("Hidden One"), hidden},
        {TEXT("Finder"), TEXT("hidden one"), hidden},
        {TEXT("FINDER"), TEXT("HIDDEN ONE"), hidden},
        {TEXT("finder"), TEXT("Shown One"), shown},
        {nullptr, TEXT("shown one"), shown},
        {TEXT("Finder"), TEXT("Hidden"), nullptr},
        {TEXT("Finder"), TEXT("Hidden One "), nullptr},
        {TEXT("Find"), TEXT("Hidden One"), nullptr},
        {TEXT("Other"), TEXT("Shown One"), nullptr},
        {TEXT("Finder"), TEXT("Child One"), nullptr},
        {TEXT("Finder"), TEXT("Destroyed One"), nullptr},
    };
    for (const Search& search : searches) {
        CHECK_EQ(search.expected, FindWindowW(search.className, search.title));
    }
}

// --- Activation and focus -------------------------------------------------------------------

CONFORMANCE_CASE(Activation, ShowingAWindowActivatesItAndTheActiveOneLetsGo) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND first = ShownPopup(journal, "first");
    HWND second = journal.Create("second", WS_POPUP, nullptr, 20, 0);
    journal.Clear();
    CHECK_EQ(FALSE, ShowWindow(second, SW_SHOW));
    EXPECT_JOURNAL(journal, ShowMessage(second, TRUE), Changing(second, kShown),
                   Activate(first, WA_INACTIVE, second), Activate(second, WA_ACTIVE, first),
                   KillFocus(first, second), SetFocusTo(second, first), Changed(second, kShown));
    CHECK_EQ(second, GetForegroundWindow());
    CHECK_EQ(second, GetActiveWindow());
    CHECK_EQ(second, GetFocus());
    CHECK(ComesInOrder({first, second}, {second, first}));

    // Shown already: nothing happens, the window stays as it is, active or not.
    journal.Clear();
    CHECK_EQ(TRUE, ShowWindow(second, SW_SHOW));
    CHECK_EQ(TRUE, ShowWindow(first, SW_SHOWNORMAL));
    EXPECT_JOURNAL(journal);
    CHECK_EQ(second, GetActiveWindow());
}

CONFORMANCE_CASE(Activation, ShowingWithoutActivation) {
    struct Case {
        int command;
        bool toFront;
    };
    const Case cases[] = {{SW_SHOWNA, true}, {SW_SHOWNOACTIVATE, false}};
    for (const Case& c : cases) {
        Journal journal({WINDOW_MANAGER_MESSAGES});
        HWND shown = journal.Create("shown", WS_POPUP, nullptr, 20, 0);
        HWND active = ShownPopup(journal, "active");
        journal.Clear();
        CHECK_EQ(FALSE, ShowWindow(shown, c.command));
        const UINT flags = kShown | SWP_NOACTIVATE;
        EXPECT_JOURNAL(journal, ShowMessage(shown, TRUE), Changing(shown, flags),
                       Changed(shown, flags));
        CHECK_EQ(active, GetForegroundWindow());
        CHECK_EQ(active, GetFocus());
        CHECK(IsWindowVisible(shown));
        const std::vector<HWND> order = OrderOf({shown, active});
        REQUIRE(!order.empty());
        CHECK_EQ(c.toFront ? shown : active, order.front());
        DestroyWindow(shown);
        DestroyWindow(active);
    }
}

CONFORMANCE_CASE(Activation, ShowingAChildActivatesNothing) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND parent = ShownPopup(journal, "parent");
    HWND child = journal.Create("child", WS_CHILD, parent, 5, 5, 20, 20);
    HWND active = ShownPopup(journal, "active", 20);
    journal.Clear();
    CHECK_EQ(FALSE, ShowWindow(child, SW_SHOW));
    const UINT flags = kShown | SWP_NOACTIVATE;
    EXPECT_JOURNAL(journal, ShowMessage(child, TRUE), Changing(child, flags),
                   Changed(child, flags));
    CHECK(IsWindowVisible(child));
    CHECK_EQ(active, GetForegroundWindow());
    CHECK_EQ(active, GetFocus());
}

CONFORMANCE_CASE(Activation, HidingTheActiveWindowActivatesTheFrontmostVisibleWindow) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND back = ShownPopup(journal, "back");
    HWND front = ShownPopup(journal, "front");
    HWND active = ShownPopup(journal, "active");
    // The order is front, active, back: the next after the active window is not the one.
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, kQuiet);
    REQUIRE(ComesInOrder({back, front, active}, {front, active, back}));
    journal.Clear();
    CHECK_EQ(TRUE, ShowWindow(active, SW_HIDE));
    EXPECT_JOURNAL(journal, ShowMessage(active, FALSE), Changing(active, kHidden),
                   Changed(active, kHidden), Activate(active, WA_INACTIVE, front),
                   Activate(front, WA_ACTIVE, active), KillFocus(active, front),
                   SetFocusTo(front, active));
    CHECK_EQ(front, GetForegroundWindow());
    CHECK_EQ(FALSE, IsWindowVisible(active));
    journal.Clear();
    CHECK_EQ(FALSE, ShowWindow(active, SW_HIDE));
    EXPECT_JOURNAL(journal);
}

CONFORMANCE_CASE(Activation, DestroyingTheActiveWindowActivatesTheNextBeforeItsDestroyMessage) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND next = ShownPopup(journal, "next");
    HWND active = ShownPopup(journal, "active");
    journal.Clear();
    CHECK(DestroyWindow(active));
    EXPECT_JOURNAL(journal, Changing(active, kHiddenForDestroy), Changed(active, kHiddenForDestroy),
                   Activate(active, WA_INACTIVE, next), Activate(next, WA_ACTIVE, active),
                   KillFocus(active, next), SetFocusTo(next, active), Plain(active, WM_DESTROY),
                   Plain(active, WM_NCDESTROY));
    CHECK_EQ(next, GetForegroundWindow());
    CHECK_EQ(next, GetFocus());
}

CONFORMANCE_CASE(Activation, OwnedWindowThatGoesHandsActivationBackToItsVisibleOwner) {
    struct Case {
        const char* name;
        bool destroy;
        bool ownerHidden;
    };
    const Case cases[] = {{"hidden", false, false},
                          {"destroyed", true, false},
                          {"destroyed, its owner hidden", true, true}};
    for (const Case& c : cases) {
        Journal journal({WM_ACTIVATE});
        HWND owner = ShownPopup(journal, "owner");
        HWND other = ShownPopup(journal, "other", 20);
        HWND owned = journal.Create("owned", WS_POPUP | WS_VISIBLE, owner, 40);
        REQUIRE(BecomesForeground(owned));
        if (c.ownerHidden) ShowWindow(owner, SW_HIDE);
        // Front to back: owned, other, owner.
        if (c.destroy) {
            DestroyWindow(owned);
        } else {
            ShowWindow(owned, SW_HIDE);
        }
        if (!CHECK_EQ(c.ownerHidden ? other : owner, GetForegroundWindow())) {
            conformance::Fail(__FILE__, __LINE__, std::string("the owned window ") + c.name);
        }
        DestroyWindow(owner);
        DestroyWindow(other);
    }
}

CONFORMANCE_CASE(Activation, SetForegroundWindowMovesActivationAndFocus) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND back = ShownPopup(journal, "back");
    HWND front = ShownPopup(journal, "front", 20);
    journal.Clear();
    CHECK(SetForegroundWindow(back));
    EXPECT_JOURNAL(journal, Activate(front, WA_INACTIVE, back), Activate(back, WA_ACTIVE, front),
                   KillFocus(front, back), SetFocusTo(back, front));
    CHECK_EQ(back, GetForegroundWindow());
    CHECK(ComesInOrder({back, front}, {back, front}));
    journal.Clear();
    CHECK(SetForegroundWindow(back));
    EXPECT_JOURNAL(journal);
    SetLastError(kUntouched);
    CHECK_EQ(FALSE, SetForegroundWindow(reinterpret_cast<HWND>(0x7FFF0)));
}

CONFORMANCE_CASE(Activation, SetActiveWindowWithinTheThread) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND back = ShownPopup(journal, "back");
    HWND front = ShownPopup(journal, "front", 20);
    journal.Clear();
    CHECK_EQ(front, SetActiveWindow(back));
    EXPECT_JOURNAL(journal, Activate(front, WA_INACTIVE, back), Activate(back, WA_ACTIVE, front),
                   KillFocus(front, back), SetFocusTo(back, front));
    CHECK_EQ(back, GetForegroundWindow());
    journal.Clear();
    CHECK_EQ(back, SetActiveWindow(back));
    EXPECT_JOURNAL(journal);

    SetLastError(kUntouched);
    CHECK_EQ(nullptr, SetActiveWindow(reinterpret_cast<HWND>(0x7FFF0)));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    CHECK_EQ(back, GetActiveWindow());

    // Null: the thread has no active window and no focus any more.
    journal.Clear();
    CHECK_EQ(back, SetActiveWindow(nullptr));
    EXPECT_JOURNAL(journal, Activate(back, WA_INACTIVE, nullptr), KillFocus(back, nullptr));
    CHECK_EQ(nullptr, GetActiveWindow());
    CHECK_EQ(nullptr, GetFocus());
    CHECK_EQ(nullptr, GetForegroundWindow());
}

CE_DIFFERENCE_CASE(Activation, SetActiveWindowOnAChildWindow,
                   "Windows CE documentation: SetActiveWindow: given a child window it answers "
                   "null and sets the last error to zero") {
    Journal journal({WM_ACTIVATE});
    HWND parent = ShownPopup(journal, "parent");
    HWND child = journal.Create("child", WS_CHILD | WS_VISIBLE, parent);
    journal.Clear();
    SetLastError(kUntouched);
    HWND answer = SetActiveWindow(child);
    if (conformance::OnDevice()) {
        CHECK_EQ(nullptr, answer);
        CHECK_EQ(0u, GetLastError());
    } else {
        CHECK_EQ(parent, answer);
        CHECK_EQ(kUntouched, GetLastError());
    }
    EXPECT_JOURNAL(journal);
    CHECK_EQ(parent, GetActiveWindow());
}

CE_DIFFERENCE_CASE(Activation, SetActiveWindowOnAnotherThreadsWindow,
                   "Windows CE documentation: SetActiveWindow: for a window that another thread "
                   "created, the calling thread's active window becomes null") {
    Journal journal({WM_ACTIVATE, WM_KILLFOCUS});
    HWND own = ShownPopup(journal, "own");
    std::atomic<HWND> others = nullptr;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        others = host::CreateLogWindow(WS_POPUP, 0, nullptr, 20);
        host::PumpUntil([&] { return done.load(); });
        DestroyWindow(others);
    });
    REQUIRE(host::PumpUntil([&] { return others.load() != nullptr; }));
    journal.Clear();
    SetLastError(kUntouched);
    HWND answer = SetActiveWindow(others);
    if (conformance::OnDevice()) {
        CHECK_EQ(own, answer);
        CHECK_EQ(nullptr, GetActiveWindow());
        EXPECT_JOURNAL(journal, Activate(own, WA_INACTIVE, nullptr), KillFocus(own, nullptr));
    } else {
        // Refused; the caller's window is told of a deactivation that does not happen.
        CHECK_EQ(nullptr, answer);
        CHECK_EQ(ERROR_ACCESS_DENIED, GetLastError());
        CHECK_EQ(own, GetActiveWindow());
        EXPECT_JOURNAL(journal, Activate(own, WA_INACTIVE, others));
    }
    done = true;
    CHECK(host::JoinThread(thread));
}

CE_DIFFERENCE_CASE(Activation, SetActiveWindowOfASecondThreadOfTheForegroundApplication,
                   "Windows CE documentation: SetActiveWindow: the window comes into the "
                   "foreground when its application is in the foreground") {
    Journal journal({WM_ACTIVATE});
    HWND own = ShownPopup(journal, "own");
    std::atomic<HWND> second = nullptr;
    std::atomic<HWND> answer = reinterpret_cast<HWND>(1);
    std::atomic<HWND> activeThere = nullptr;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        // Shown without activation: this thread's window is visible, but in the background.
        HWND window = journal.Create("second", WS_POPUP, nullptr, 20);
        ShowWindow(window, SW_SHOWNA);
        second = window;
        answer = SetActiveWindow(window);
        activeThere = GetActiveWindow();
        host::PumpUntil([&] { return done.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return second.load() != nullptr; }));
    REQUIRE(host::PumpUntil([&] { return activeThere.load() != nullptr; }));
    CHECK_EQ(second.load(), activeThere.load());
    if (conformance::OnDevice()) {
        CHECK(host::PumpUntil([&] { return GetForegroundWindow() == second.load(); }));
    } else {
        CHECK_EQ(own, GetForegroundWindow());
    }
    done = true;
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Focus, SetFocusOnAChildActivatesItsTopLevelWindowFirst) {
    Journal journal({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    HWND parent = ShownPopup(journal, "parent");
    HWND child = journal.Create("child", WS_CHILD | WS_VISIBLE, parent, 5, 5, 20, 20);
    HWND other = ShownPopup(journal, "other", 20);
    journal.Clear();
    CHECK_EQ(parent, SetFocus(child));
    EXPECT_JOURNAL(journal, Activate(other, WA_INACTIVE, parent),
                   Activate(parent, WA_ACTIVE, other), KillFocus(other, parent),
                   SetFocusTo(parent, other), KillFocus(parent, child), SetFocusTo(child, parent));
    CHECK_EQ(child, GetFocus());
    CHECK_EQ(parent, GetActiveWindow());
    CHECK_EQ(parent, GetForegroundWindow());

    journal.Clear();
    CHECK_EQ(child, SetFocus(child));
    EXPECT_JOURNAL(journal);
    CHECK_EQ(child, SetFocus(nullptr));
    EXPECT_JOURNAL(journal, KillFocus(child, nullptr));
    CHECK_EQ(nullptr, GetFocus());
    CHECK_EQ(parent, GetActiveWindow());

    SetLastError(kUntouched);
    CHECK_EQ(nullptr, SetFocus(reinterpret_cast<HWND>(0x7FFF0)));
    CHECK_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}

CONFORMANCE_CASE(Focus, AnotherThreadsWindowCannotTakeTheFocus) {
    Journal journal({WM_SETFOCUS});
    HWND own = ShownPopup(journal, "own");
    std::atomic<HWND> others = nullptr;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        others = journal.Create("other thread's", WS_POPUP, nullptr, 20);
        host::PumpUntil([&] { return done.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return others.load() != nullptr; }));
    journal.Clear();
    SetLastError(kUntouched);
    CHECK_EQ(nullptr, SetFocus(others));
    CHECK_EQ(ERROR_ACCESS_DENIED, GetLastError());
    CHECK_EQ(own, GetFocus());
    EXPECT_JOURNAL(journal);
    done = true;
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Focus, ChildThatGoesGivesTheFocusToItsParent) {
    struct Case {
        const char* name;
        bool destroy;
    };
    const Case cases[] = {{"hidden", false}, {"destroyed", true}};
    for (const Case& c : cases) {
        Journal journal({WM_SETFOCUS, WM_KILLFOCUS, WM_SHOWWINDOW, WM_DESTROY});
        HWND parent = ShownPopup(journal, "parent");
        HWND child = journal.Create("child", WS_CHILD | WS_VISIBLE, parent, 5, 5, 20, 20);
        SetFocus(child);
        journal.Clear();
        if (c.destroy) {
            DestroyWindow(child);
            EXPECT_JOURNAL(journal, ShowMessage(child, FALSE), KillFocus(child, parent),
                           SetFocusTo(parent, child), Plain(child, WM_DESTROY));
        } else {
            ShowWindow(child, SW_HIDE);
            EXPECT_JOURNAL(journal, ShowMessage(child, FALSE), KillFocus(child, parent),
                           SetFocusTo(parent, child));
        }
        if (!CHECK_EQ(parent, GetFocus())) {
            conformance::Fail(__FILE__, __LINE__, std::string("the child ") + c.name);
        }
        DestroyWindow(parent);
    }
}

CONFORMANCE_CASE(Focus, KeysGoToTheFocusWindowOfTheForegroundThread) {
    HWND parent = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    HWND child = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent, 5, 5, 20, 20);
    REQUIRE(BecomesForeground(parent));
    SetFocus(child);
    host::TapKey('7');
    REQUIRE(host::FlushInput());
    CHECK((host::MessagesOf(child, {WM_KEYDOWN, WM_KEYUP}) ==
           std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    CHECK(host::MessagesOf(parent, {WM_KEYDOWN, WM_KEYUP}).empty());
}

// --- Showing, placing and the window order ------------------------------------------------------

CONFORMANCE_CASE(Position, SetWindowPosSendsWhatChanged) {
    Journal journal({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    HWND window = journal.Create("window", WS_POPUP, nullptr, 5, 6, 70, 80);
    const UINT still = SWP_NOZORDER | SWP_NOACTIVATE;
    struct Step {
        int x, y, cx, cy;
        UINT flags;
        std::vector<journal::Entry> expected;
    };
    const Step steps[] = {
        {20,
         30,
         50,
         60,
         still,
         {Changing(window, SWP_NOACTIVATE), Changed(window, SWP_NOACTIVATE),
          Plain(window, WM_MOVE, 0, Pair(20, 30)),
          Plain(window, WM_SIZE, SIZE_RESTORED, Pair(50, 60))}},
        // Nothing changes: only the question.
        {20, 30, 50, 60, still, {Changing(window, SWP_NOACTIVATE)}},
        {0,
         0,
         55,
         60,
         still | SWP_NOMOVE,
         {Changing(window, SWP_NOACTIVATE | SWP_NOMOVE),
          Changed(window, SWP_NOACTIVATE | SWP_NOMOVE),
          Plain(window, WM_SIZE, SIZE_RESTORED, Pair(55, 60))}},
        {1,
         2,
         0,
         0,
         still | SWP_NOSIZE,
         {Changing(window, SWP_NOACTIVATE | SWP_NOSIZE),
          Changed(window, SWP_NOACTIVATE | SWP_NOSIZE), Plain(window, WM_MOVE, 0, Pair(1, 2))}},
    };
    journal.Clear();
    for (const Step& step : steps) {
        journal.Clear();
        CHECK(SetWindowPos(window, nullptr, step.x, step.y, step.cx, step.cy, step.flags));
        journal.Expect(__FILE__, __LINE__, step.expected);
    }
    RECT rect = {};
    GetWindowRect(window, &rect);
    CHECK_EQ(1, rect.left);
    CHECK_EQ(2, rect.top);
    CHECK_EQ(56, rect.right);
    CHECK_EQ(62, rect.bottom);
}

CONFORMANCE_CASE(Position, SetWindowPosShowsAndHides) {
    Journal journal({WINDOW_MANAGER_MESSAGES});
    HWND active = ShownPopup(journal, "active");
    HWND window = journal.Create("window", WS_POPUP, nullptr, 20, 0);
    const UINT keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    journal.Clear();
    SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_JOURNAL(journal, Changing(window, kShown | SWP_NOACTIVATE),
                   Changed(window, kShown | SWP_NOACTIVATE));
    CHECK(IsWindowVisible(window));
    CHECK_EQ(active, GetForegroundWindow());
    journal.Clear();
    SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    EXPECT_JOURNAL(journal, Changing(window, kHidden), Changed(window, kHidden));
    CHECK_EQ(FALSE, IsWindowVisible(window));
    journal.Clear();
    SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
    EXPECT_JOURNAL(journal, Changing(window, kShown), Activate(active, WA_INACTIVE, window),
                   Activate(window, WA_ACTIVE, active), KillFocus(active, window),
                   SetFocusTo(window, active), Changed(window, kShown));
    CHECK_EQ(window, GetForegroundWindow());
}

CONFORMANCE_CASE(ZOrder, SetWindowPosPutsAWindowBehindTheOneGiven) {
    Journal journal({WM_ACTIVATE});
    HWND a = ShownPopup(journal, "a");
    HWND b = ShownPopup(journal, "b", 10);
    HWND c = ShownPopup(journal, "c", 20);
    REQUIRE(ComesInOrder({a, b, c}, {c, b, a}));
    journal.Clear();
    CHECK(SetWindowPos(a, c, 0, 0, 0, 0, kQuiet));
    CHECK((OrderOf({a, b, c}) == std::vector<HWND>{c, a, b}));
    CHECK(SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, kQuiet));
    CHECK((OrderOf({a, b, c}) == std::vector<HWND>{a, b, c}));
    CHECK(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, kQuiet));
    CHECK((OrderOf({a, b, c}) == std::vector<HWND>{c, a, b}));
    EXPECT_JOURNAL(journal);
    CHECK_EQ(c, GetForegroundWindow());
}

CONFORMANCE_CASE(ZOrder, TopmostWindowsStayInFront) {
    Journal journal({WM_ACTIVATE});
    HWND a = ShownPopup(journal, "a");
    HWND b = ShownPopup(journal, "b", 10);
    HWND c = ShownPopup(journal, "c", 20);
    auto order = [&] { return OrderOf({a, b, c}); };
    CHECK(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, c, b}));
    // A window that is not topmost cannot pass a topmost one.
    CHECK(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, b, c}));
    CHECK(SetWindowPos(c, a, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, c, b}));
    // Not topmost already: HWND_NOTOPMOST leaves it where it is.
    CHECK(SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, c, b}));
    // At the bottom it is no longer topmost: another window can pass it.
    CHECK(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{c, b, a}));
    CHECK(SetWindowPos(b, a, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{c, a, b}));
    // Topmost again, then not: it goes to the front of the others.
    CHECK(SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, kQuiet));
    CHECK(SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{b, c, a}));
    CHECK(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, b, c}));
    // Behind a window that is not topmost, a topmost window gives up being one.
    CHECK(SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{c, a, b}));
    CHECK(SetWindowPos(c, b, 0, 0, 0, 0, kQuiet));
    CHECK((order() == std::vector<HWND>{a, b, c}));
}

CE_DIFFERENCE_CASE(ZOrder, OwnedWindowStaysInFrontOfItsOwner,
                   "Windows CE documentation: Owner-Owned Windows: owned windows are kept in "
                   "front of their owners and move forward in the z-order as a group with them") {
    Journal journal({WM_ACTIVATE});
    HWND owner = ShownPopup(journal, "owner");
    HWND owned = journal.Create("owned", WS_POPUP | WS_VISIBLE, owner, 10);
    REQUIRE(BecomesForeground(owned));
    HWND other = ShownPopup(journal, "other", 20);
    CHECK_EQ(owner, GetWindow(owned, GW_OWNER));
    CHECK_EQ(nullptr, GetWindow(owner, GW_OWNER));
    REQUIRE(ComesInOrder({owner, owned, other}, {other, owned, owner}));
    CHECK(SetForegroundWindow(owner));
    CHECK_EQ(owner, GetForegroundWindow());
    if (conformance::OnDevice()) {
        CHECK(ComesInOrder({owner, owned, other}, {owned, owner, other}));
    } else {
        CHECK(ComesInOrder({owner, owned, other}, {owner, other, owned}));
    }
}

CE_DIFFERENCE_CASE(ShowWindow, MinimizeLeavesTheWindowShownBehindTheOthers,
                   "Windows CE documentation: Displaying a Window: windows have no real "
                   "minimized state; minimizing one puts it behind the desktop") {
    Journal journal({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    HWND back = ShownPopup(journal, "back");
    HWND front = ShownPopup(journal, "front", 20);
    // An inactive window minimized activates nothing.
    journal.Clear();
    CHECK_EQ(TRUE, ShowWindow(back, SW_MINIMIZE));
    EXPECT_JOURNAL(journal);
    CHECK_EQ(front, GetForegroundWindow());
    CHECK(IsWindowVisible(back));
    // Restored, it is activated.
    ShowWindow(back, SW_RESTORE);
    REQUIRE(BecomesForeground(back));
    journal.Clear();
    CHECK_EQ(TRUE, ShowWindow(back, SW_MINIMIZE));
    CHECK(IsWindowVisible(back));
    if (conformance::OnDevice()) {
        // Behind the desktop: the window in front of it takes the activation.
        CHECK(ComesInOrder({back, front}, {front, back}));
        CHECK_EQ(front, GetForegroundWindow());
        CHECK_EQ(front, GetFocus());
    } else {
        // Minimized, it stays active but gives up the focus.
        EXPECT_JOURNAL(journal, KillFocus(back, nullptr));
        CHECK_EQ(back, GetForegroundWindow());
        CHECK_EQ(nullptr, GetFocus());
    }
}

CE_DIFFERENCE_CASE(Foreground, LowBitAlsoBringsTheLastActiveOwnedWindow,
                   "Windows CE documentation: SetForegroundWindow: the handle combined with 0x01 "
                   "also brings forward the window's last active owned window") {
    Journal journal({WM_ACTIVATE});
    HWND owner = ShownPopup(journal, "owner");
    HWND owned = journal.Create("owned", WS_POPUP | WS_VISIBLE, owner, 10);
    REQUIRE(BecomesForeground(owned));
    HWND other = ShownPopup(journal, "other", 20);
    auto withLowBit = [](HWND window) {
        return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 1);
    };
    if (conformance::OnDevice()) {
        CHECK(SetForegroundWindow(withLowBit(owner)));
        CHECK_EQ(owned, GetForegroundWindow());
        CHECK(ComesInOrder({owner, owned, other}, {owned, owner, other}));
        // The owned window hidden, the owner itself comes.
        ShowWindow(owned, SW_HIDE);
        SetForegroundWindow(other);
        CHECK(SetForegroundWindow(withLowBit(owner)));
        CHECK_EQ(owner, GetForegroundWindow());
    } else {
        // The desktop takes the handle as it is: some other window, or none.
        SetForegroundWindow(withLowBit(owner));
        CHECK(GetForegroundWindow() != owned);
    }
}

CONFORMANCE_CASE(Query, IsWindowVisibleLooksAtTheParentsToo) {
    HWND parent = host::CreateLogWindow(WS_POPUP);
    HWND child = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent);
    CHECK_EQ(FALSE, IsWindowVisible(child));
    ShowWindow(parent, SW_SHOWNA);
    CHECK_EQ(TRUE, IsWindowVisible(child));
    CHECK_EQ(child, GetWindow(parent, GW_CHILD));
    CHECK_EQ(FALSE, IsWindowVisible(reinterpret_cast<HWND>(0x7FFF0)));
    CHECK(IsWindow(child));
    DestroyWindow(parent);
    CHECK_EQ(FALSE, IsWindow(child));
}

// --- Creation rules, owners and the order of children --------------------------------------

CONFORMANCE_CASE(Creation, AChildWindowNeedsAParent) {
    SetLastError(kUntouched);
    CHECK_EQ(nullptr, host::CreateLogWindow(WS_CHILD));
    CHECK_EQ(ERROR_TLW_WITH_WSCHILD, GetLastError());
}

CONFORMANCE_CASE(Owner, AChildGivenAsTheOwnerStandsForItsTopLevelWindow) {
    HWND top = host::CreateLogWindow(WS_POPUP);
    HWND child = host::CreateLogWindow(WS_CHILD, 0, top, 0, 0, 50, 50);
    HWND grandchild = host::CreateLogWindow(WS_CHILD, 0, child, 0, 0, 20, 20);
    REQUIRE(grandchild != nullptr);
    const HWND givenOwners[] = {top, child, grandchild};
    for (HWND given : givenOwners) {
        HWND popup = host::CreateLogWindow(WS_POPUP, 0, given);
        REQUIRE(popup != nullptr);
        CHECK_EQ(top, GetWindow(popup, GW_OWNER));
        DestroyWindow(popup);
    }
}

namespace {

std::vector<HWND> ChildrenInOrder(HWND parent) {
    std::vector<HWND> order;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        order.push_back(child);
    }
    return order;
}

}  // namespace

// Children lie in the order they were created, the first on top (as they are painted), and
// SetWindowPos reorders them.
CONFORMANCE_CASE(ZOrder, ChildrenComeInTheOrderTheyWereCreated) {
    HWND parent = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    HWND a = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent, 0, 0, 20, 20);
    HWND b = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent, 10, 0, 20, 20);
    HWND c = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent, 20, 0, 20, 20);
    REQUIRE(c != nullptr);
    CHECK((ChildrenInOrder(parent) == std::vector<HWND>{a, b, c}));
    CHECK_EQ(a, GetWindow(b, GW_HWNDFIRST));
    CHECK_EQ(c, GetWindow(a, GW_HWNDLAST));
    CHECK_EQ(a, GetWindow(b, GW_HWNDPREV));
    struct Step {
        HWND window;
        HWND insertAfter;
        std::vector<HWND> order;
    };
    const Step steps[] = {{c, HWND_TOP, {c, a, b}},
                          {c, HWND_BOTTOM, {a, b, c}},
                          {a, b, {b, a, c}},
                          {c, HWND_TOP, {c, b, a}}};
    for (const Step& step : steps) {
        CHECK(SetWindowPos(step.window, step.insertAfter, 0, 0, 0, 0, kQuiet));
        CHECK((ChildrenInOrder(parent) == step.order));
    }
}

CONFORMANCE_CASE(ZOrder, TheDesktopsFirstChildIsTheFrontTopLevelWindow) {
    HWND window = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(BecomesForeground(window));
    HWND first = GetWindow(GetDesktopWindow(), GW_CHILD);
    CHECK(first != nullptr);
    CHECK_EQ(GetWindow(window, GW_HWNDFIRST), first);
}

// --- What activation announces -------------------------------------------------------------

CONFORMANCE_CASE(Activation, TheFrameHearsOfItsActivationBeforeTheWindow) {
    Journal journal({WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS});
    HWND a = ShownPopup(journal, "a");
    journal.Clear();
    HWND b = ShownPopup(journal, "b", 10);
    EXPECT_JOURNAL(journal, Plain(a, WM_NCACTIVATE, FALSE), Activate(a, WA_INACTIVE, b),
                   Plain(b, WM_NCACTIVATE, TRUE), Activate(b, WA_ACTIVE, a), KillFocus(a, b),
                   SetFocusTo(b, a));
}

// Activation that passes to another thread tells every top-level window of both threads.
CONFORMANCE_CASE(Activation, AnotherThreadsActivationTellsBothThreadsWindows) {
    HWND a = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    HWND b = host::CreateLogWindow(WS_POPUP | WS_VISIBLE, 0, nullptr, 10);
    REQUIRE(BecomesForeground(b));
    host::ClearLog();
    std::atomic<HWND> other = nullptr;
    std::atomic<bool> done = false;
    HANDLE thread = host::StartThread([&] {
        other = host::CreateLogWindow(WS_POPUP | WS_VISIBLE, 0, nullptr, 20);
        SetForegroundWindow(other);
        host::PumpUntil([&] { return done.load(); });
    });
    REQUIRE(host::PumpUntil([&] { return other != nullptr && GetForegroundWindow() == other; }));
    host::PumpFor(100);
    CHECK((host::MessagesOf(a, {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}) ==
           std::vector<UINT>{WM_ACTIVATEAPP}));
    CHECK((host::MessagesOf(b, {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}) ==
           std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP}));
    CHECK((host::MessagesOf(other, {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}) ==
           std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}));
    // Whether the application becomes active or inactive; the other thread's id in lParam,
    // as the desktop documents it, is not what Wine passes, so it is not compared.
    for (HWND window : {a, b, other.load()}) {
        const std::vector<host::Received> app = host::ReceivedOf(window, {WM_ACTIVATEAPP});
        if (CHECK_EQ(1u, app.size())) {
            CHECK_EQ(window == other ? TRUE : FALSE, app[0].wParam);
        }
    }
    done = true;
    CHECK(host::JoinThread(thread));
}

CONFORMANCE_CASE(Activation, AChildPlacedWithoutNoActivateHearsItIsActivated) {
    HWND parent = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(BecomesForeground(parent));
    HWND child = host::CreateLogWindow(WS_CHILD, 0, parent, 0, 0, 20, 20);
    REQUIRE(child != nullptr);
    struct Step {
        const char* what;
        std::function<void()> action;
        std::size_t childActivations;
    };
    const Step steps[] = {
        {"shown", [&] { ShowWindow(child, SW_SHOW); }, 0},
        {"moved", [&] { SetWindowPos(child, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 1},
        {"moved without activation",
         [&] {
             SetWindowPos(child, nullptr, 6, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         },
         0},
        {"hidden", [&] { ShowWindow(child, SW_HIDE); }, 0},
    };
    for (const Step& step : steps) {
        host::ClearLog();
        step.action();
        if (!CHECK_EQ(step.childActivations, host::MessagesOf(child, {WM_CHILDACTIVATE}).size())) {
            conformance::Fail(__FILE__, __LINE__, std::string("the child ") + step.what);
        }
    }
}

// --- Keys without a focus window -----------------------------------------------------------

// With the focus nowhere, keys go to the active window as system keys.
CONFORMANCE_CASE(Focus, KeysWithoutAFocusWindowAreSystemKeysOfTheActiveWindow) {
    HWND window = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(BecomesForeground(window));
    SetFocus(nullptr);
    REQUIRE_EQ(nullptr, GetFocus());
    host::TapKey('7');
    host::PressKey(VK_LEFT);
    host::ReleaseKey(VK_LEFT);
    // The marker too would come as a system key: the case waits for the keys themselves.
    CHECK(host::PumpUntil([&] { return host::MessagesOf(window, {WM_SYSKEYUP}).size() >= 2; }));
    CHECK((host::MessagesOf(window, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) ==
           std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

// A key-down of a key that is already down says so in bit 30, the key-up always.
CONFORMANCE_CASE(Focus, ARepeatedKeyDownSaysTheKeyWasDown) {
    HWND window = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(BecomesForeground(window));
    host::PressKey('5');
    host::PressKey('5');
    host::ReleaseKey('5');
    REQUIRE(host::FlushInput());
    std::vector<LPARAM> bits;
    for (const host::Received& r : host::ReceivedOf(window, {WM_KEYDOWN, WM_KEYUP})) {
        if (r.wParam == '5') bits.push_back(r.lParam & static_cast<LPARAM>(0xC000FFFF));
    }
    CHECK((bits == std::vector<LPARAM>{0x00000001, 0x40000001, static_cast<LPARAM>(0xC0000001)}));
}

// --- The foreground when its thread or process ends ----------------------------------------

namespace {

// Shows a window in front, then ends without destroying it.
void ShowInFrontAndEnd() {
    HWND window = host::CreateLogWindow(WS_POPUP | WS_VISIBLE, 0, nullptr, 20, 0, 100, 100,
                                        TEXT("Ends in front"));
    SetForegroundWindow(window);
    host::PumpUntil([window] { return GetForegroundWindow() == window; });
}

}  // namespace

CONFORMANCE_ROLE(ShowInFrontAndEnd) {
    ShowInFrontAndEnd();
    return 0;
}

// The program's hook asks whether any window is in front before it translates a key.
CE_DIFFERENCE_CASE(Foreground, ThreadOrProcessOfTheForegroundWindowEnds,
                   "Windows Embedded CE 6.0 documentation: Working with Threads: if the "
                   "foreground window is hidden or destroyed, the system designates another "
                   "window as the foreground window (Wine leaves none)") {
    HWND behind = host::CreateLogWindow(WS_POPUP | WS_VISIBLE);
    REQUIRE(BecomesForeground(behind));
    for (const bool process : {false, true}) {
        if (process) {
            host::Process ended = host::StartProcess("ShowInFrontAndEnd");
            REQUIRE(host::WaitProcess(ended, host::kPatienceMs, nullptr));
        } else {
            REQUIRE(host::JoinThread(host::StartThread(ShowInFrontAndEnd)));
        }
        CHECK(
            host::PumpUntil([] { return FindWindowW(nullptr, TEXT("Ends in front")) == nullptr; }));
        if (conformance::OnDevice()) {
            // The next shown window comes to the front.
            CHECK(BecomesForeground(behind));
            CHECK_EQ(behind, GetActiveWindow());
        } else {
            CHECK_EQ(nullptr, GetForegroundWindow());
            host::PumpFor(3000);
            CHECK_EQ(nullptr, GetForegroundWindow());
            CHECK_EQ(nullptr, GetActiveWindow());
            SetForegroundWindow(behind);
            REQUIRE(BecomesForeground(behind));
        }
    }
}

// --- Geometry ---------------------------------------------------------------------------------

namespace {

std::string RectString(const RECT& rect) {
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "}";
}

std::string WindowRectOf(HWND window) {
    RECT rect = {-1, -1, -1, -1};
    if (!GetWindowRect(window, &rect)) return "(failed)";
    return RectString(rect);
}

std::string ClientRectOf(HWND window) {
    RECT rect = {-1, -1, -1, -1};
    if (!GetClientRect(window, &rect)) return "(failed)";
    return RectString(rect);
}

}  // namespace

// GetWindowRect is in screen coordinates for every window, a child's too: it follows its
// parent's place and the parent's border.
CONFORMANCE_CASE(Geometry, AChildsWindowRectIsInScreenCoordinates) {
    HWND parent = host::CreateLogWindow(WS_POPUP, 0, nullptr, 10, 40, 100, 100);
    REQUIRE(parent != nullptr);
    HWND child = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, parent, 5, 6, 30, 20);
    HWND inner = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, child, 2, 3, 10, 10);
    REQUIRE(child != nullptr && inner != nullptr);
    CHECK_EQ(std::string("{10,40,110,140}"), WindowRectOf(parent));
    CHECK_EQ(std::string("{15,46,45,66}"), WindowRectOf(child));
    CHECK_EQ(std::string("{17,49,27,59}"), WindowRectOf(inner));
    CHECK_EQ(std::string("{0,0,30,20}"), ClientRectOf(child));
    SetWindowPos(parent, nullptr, 20, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK_EQ(std::string("{25,56,55,76}"), WindowRectOf(child));
    CHECK_EQ(std::string("{27,59,37,69}"), WindowRectOf(inner));
    DestroyWindow(parent);

    HWND bordered = host::CreateLogWindow(WS_POPUP | WS_BORDER, 0, nullptr, 10, 40, 100, 100);
    REQUIRE(bordered != nullptr);
    HWND within = host::CreateLogWindow(WS_CHILD | WS_VISIBLE, 0, bordered, 5, 6, 30, 20);
    REQUIRE(within != nullptr);
    CHECK_EQ(std::string("{16,47,46,67}"), WindowRectOf(within));
    DestroyWindow(bordered);
}

// WS_BORDER takes a pixel on each side from the client area, and WM_SIZE says so.
CONFORMANCE_CASE(Geometry, ABorderTakesAPixelOnEachSide) {
    struct Bordered {
        DWORD style;
        HWND parent;
        const char* windowRect;
        const char* clientRect;
        LPARAM size;
    };
    HWND holder = host::CreateLogWindow(WS_POPUP, 0, nullptr, 0, 40, 200, 200);
    REQUIRE(holder != nullptr);
    const Bordered cases[] = {
        {WS_POPUP | WS_BORDER, nullptr, "{0,40,100,100}", "{0,0,98,58}", 0x3A0062},
        {WS_POPUP, nullptr, "{0,40,100,100}", "{0,0,100,60}", 0x3C0064},
        {WS_CHILD | WS_BORDER, holder, "{0,40,100,100}", "{0,0,98,58}", 0x3A0062},
    };
    for (const Bordered& c : cases) {
        // The holder is at (0, 40): every window lies there on the screen.
        HWND window =
            host::CreateLogWindow(c.style, 0, c.parent, 0, c.parent == nullptr ? 40 : 0, 100, 60);
        REQUIRE(window != nullptr);
        bool right = CHECK_EQ(std::string(c.windowRect), WindowRectOf(window));
        right &= CHECK_EQ(std::string(c.clientRect), ClientRectOf(window));
        const std::vector<host::Received> sizes = host::ReceivedOf(window, {WM_SIZE});
        right &= CHECK(!sizes.empty()) && CHECK_EQ(c.size, sizes.back().lParam);
        SetWindowPos(window, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const std::vector<host::Received> resized = host::ReceivedOf(window, {WM_SIZE});
        const LPARAM border = (c.style & WS_BORDER) != 0 ? 0x20002 : 0;
        right &= CHECK(!resized.empty()) && CHECK_EQ(0x500078 - border, resized.back().lParam);
        if (!right) {
            conformance::Fail(__FILE__, __LINE__,
                              "(of style " + conformance::Show(std::uint64_t{c.style}) + ")");
        }
        DestroyWindow(window);
    }
    DestroyWindow(holder);
}

// The desktop window covers the whole screen, status and soft-key bars too.
CONFORMANCE_CASE(Geometry, TheDesktopWindowIsTheWholeScreen) {
    HWND desktop = GetDesktopWindow();
    REQUIRE(desktop != nullptr);
    CHECK_EQ(std::string("{0,0,240,320}"), WindowRectOf(desktop));
    CHECK_EQ(std::string("{0,0,240,320}"), ClientRectOf(desktop));
}

CONFORMANCE_CASE(Query, SystemParametersOfAnUnknownActionAreRefused) {
    for (UINT action : {0u, 0x7777u, 0xFFFFu}) {
        RECT rect = {1, 2, 3, 4};
        SetLastError(kUntouched);
        bool right = CHECK_EQ(FALSE, SystemParametersInfoW(action, 0, &rect, 0));
        right &= CHECK_EQ(ERROR_INVALID_SPI_VALUE, GetLastError());
        right &= CHECK_EQ(std::string("{1,2,3,4}"), RectString(rect));
        if (!right)
            conformance::Fail(__FILE__, __LINE__, "(of action " + std::to_string(action) + ")");
    }
}
