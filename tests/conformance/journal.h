// A journal of the messages that several windows receive, in the one order they came in,
// for cases about which window hears what first. Only the messages asked for are kept;
// WINDOWPOS messages keep the flags that both platforms agree on.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace journal {

// Collects chosen messages from a group of log windows into one sequence and compares it with the
// sequence a case expects. Windows made by Journal::Create get a handler that passes messages to
// Record, which drops the unwanted ones and normalises the rest before appending an Entry. Expect
// compares a copy of the entries with the expected ones and prints both on a mismatch. The helper
// functions after the class build expected entries in the form Record stores.
struct Entry {
    HWND window;
    UINT message;
    WPARAM wParam;  // WINDOWPOS messages: the flags, as far as compared
    LPARAM lParam;

    bool operator==(const Entry& other) const {
        return window == other.window && message == other.message && wParam == other.wParam &&
               lParam == other.lParam;
    }
};

// The flags of WM_WINDOWPOSCHANGING/CHANGED that a case compares; the platforms differ in
// the others (which say what did not change).
constexpr UINT kComparedPositionFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_HIDEWINDOW;

// Serves the failure text alone: comparison uses the number, so a message not listed here still
// compares correctly.
inline const char* MessageName(UINT message) {
    switch (message) {
        case WM_CREATE:
            return "WM_CREATE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_NCDESTROY:
            return "WM_NCDESTROY";
        case WM_MOVE:
            return "WM_MOVE";
        case WM_SIZE:
            return "WM_SIZE";
        case WM_ACTIVATE:
            return "WM_ACTIVATE";
        case WM_SETFOCUS:
            return "WM_SETFOCUS";
        case WM_KILLFOCUS:
            return "WM_KILLFOCUS";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_WINDOWPOSCHANGING:
            return "WM_WINDOWPOSCHANGING";
        case WM_WINDOWPOSCHANGED:
            return "WM_WINDOWPOSCHANGED";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_KEYUP:
            return "WM_KEYUP";
        case WM_SYSKEYDOWN:
            return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP:
            return "WM_SYSKEYUP";
        case WM_NCACTIVATE:
            return "WM_NCACTIVATE";
        case WM_ACTIVATEAPP:
            return "WM_ACTIVATEAPP";
        case WM_CHILDACTIVATE:
            return "WM_CHILDACTIVATE";
        default:
            return "message";
    }
}

// The window handlers hold a pointer to this object, so it has to outlive the delivery of messages
// to its windows.
class Journal {
  public:
    explicit Journal(std::initializer_list<UINT> messages) : messages_(messages) {}

    // A log window whose messages of interest go into this journal.
    HWND Create(const char* name, DWORD style, HWND parent = nullptr, int x = 0, int y = 0,
                int width = 100, int height = 100, DWORD exStyle = 0) {
        // mutex_ must not be held here: creation sends messages at once, and Record locks mutex_
        // on this same thread.
        HWND window =
            host::CreateLogWindow(style, exStyle, parent, x, y, width, height, TEXT("Journal"),
                                  [this](HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
                                      Record(handle, message, wParam, lParam);
                                      // An empty answer lets the window go on to its default
                                      // handling, so recording does not change its behaviour.
                                      return std::optional<LRESULT>();
                                  });
        std::lock_guard lock(mutex_);
        // Messages sent during creation are recorded before the name is known; that works because
        // names are looked up when the text is built.
        names_.push_back({window, name});
        return window;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    std::vector<Entry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    // Fails the case, showing both sequences, when the journal is not `expected`.
    void Expect(const char* file, int line, const std::vector<Entry>& expected) const {
        // Works on a copy, so that mutex_ is free again when Show locks it below.
        const std::vector<Entry> actual = Entries();
        if (actual == expected) return;
        conformance::Fail(file, line,
                          "messages were\n" + Show(actual) + "  expected\n" + Show(expected));
    }

  private:
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        bool wanted = false;
        for (UINT each : messages_) wanted = wanted || each == message;
        if (!wanted) return;
        if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
            // The WINDOWPOS is valid during the call alone, so its flags are read now and the
            // pointer is dropped. Flags of SWP_NOSIZE | SWP_NOZORDER are kept as SWP_NOSIZE.
            wParam = reinterpret_cast<const WINDOWPOS*>(lParam)->flags & kComparedPositionFlags;
            lParam = 0;
        }
        // The high word tells whether the window is minimised; the low word is the state that
        // Activate takes.
        if (message == WM_ACTIVATE) wParam = LOWORD(wParam);
        if (message == WM_NCACTIVATE) lParam = 0;  // the platforms differ in what they pass
        if (message == WM_CREATE) lParam = 0;      // its CREATESTRUCT lives only for the call
        std::lock_guard lock(mutex_);
        entries_.push_back(Entry{window, message, wParam, lParam});
    }

    // Show calls this with mutex_ held, so it reads names_ without locking.
    std::string Name(HWND window) const {
        if (window == nullptr) return "null";
        for (const auto& [handle, name] : names_) {
            if (handle == window) return name;
        }
        return conformance::Show(static_cast<const void*>(window));
    }

    std::string Show(const std::vector<Entry>& entries) const {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const Entry& entry : entries) {
            text += "    " + Name(entry.window) + " " + MessageName(entry.message) + " " +
                    std::to_string(entry.wParam) + " ";
            // The lParam of WM_ACTIVATE is the other window, so it is shown by name rather than as
            // a number.
            const bool handleArgument = entry.message == WM_ACTIVATE;
            text += handleArgument ? Name(reinterpret_cast<HWND>(entry.lParam))
                                   : std::to_string(entry.lParam);
            text += "\n";
        }
        return text;
    }

    std::vector<UINT> messages_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<std::pair<HWND, std::string>> names_;
};

// Entries in the forms the cases write them.
inline Entry Activate(HWND window, WPARAM state, HWND other) {
    return Entry{window, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(other)};
}
inline Entry SetFocusTo(HWND window, HWND lost) {
    return Entry{window, WM_SETFOCUS, reinterpret_cast<WPARAM>(lost), 0};
}
inline Entry KillFocus(HWND window, HWND gaining) {
    return Entry{window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(gaining), 0};
}
inline Entry ShowMessage(HWND window, BOOL shown) {
    return Entry{window, WM_SHOWWINDOW, static_cast<WPARAM>(shown), 0};
}
// Flags outside kComparedPositionFlags must not be given: Record strips them, so the entries would
// never match.
inline Entry Changing(HWND window, UINT flags) {
    return Entry{window, WM_WINDOWPOSCHANGING, flags, 0};
}
inline Entry Changed(HWND window, UINT flags) {
    return Entry{window, WM_WINDOWPOSCHANGED, flags, 0};
}
inline Entry Plain(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return Entry{window, message, wParam, lParam};
}
// Packs two values as WM_MOVE and WM_SIZE do. The casts to WORD cut off the sign bits, so a
// negative low cannot spill into the high half: Pair(-1, 2) is 0x0002FFFF.
inline LPARAM Pair(int low, int high) {
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(high)) << 16) |
                               static_cast<WORD>(low));
}

}  // namespace journal

// Variadic, so that the commas between entries pass through; an empty list expects that nothing
// was recorded.
#define EXPECT_JOURNAL(journal, ...) (journal).Expect(__FILE__, __LINE__, {__VA_ARGS__})
