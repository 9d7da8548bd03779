// The text that keys type: TranslateMessage turns a key's press into its character, for the
// phone's keys and the keys of the printable ASCII characters.
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

// 0: the key types nothing.
struct KeyCharacter {
    BYTE vk;
    WCHAR character;
};

// Characters as the US layout gives them with no modifier held.
const KeyCharacter kKeys[] = {
    // The phone's keys: digits, action (Enter) and back (Escape) type; soft keys, talk, end,
    // home, volume, star and pound (function keys and the Windows key) and the d-pad do not.
    {'0', '0'},
    {'1', '1'},
    {'5', '5'},
    {'9', '9'},
    {VK_RETURN, 13},
    {VK_ESCAPE, 27},
    {VK_F1, 0},
    {VK_F2, 0},
    {VK_F3, 0},
    {VK_F4, 0},
    {VK_LWIN, 0},
    {VK_F6, 0},
    {VK_F7, 0},
    {VK_F8, 0},
    {VK_F9, 0},
    {VK_UP, 0},
    {VK_DOWN, 0},
    {VK_LEFT, 0},
    {VK_RIGHT, 0},
    // The rest of the printable ASCII characters' keys, and the editing keys that type.
    {VK_SPACE, ' '},
    {VK_BACK, 8},
    {VK_TAB, 9},
    {'A', 'a'},
    {'Q', 'q'},
    {'Z', 'z'},
    {0x6A, '*'},  // the keypad's operators
    {0x6B, '+'},
    {0x6D, '-'},
    {0x6E, '.'},
    {0x6F, '/'},
    {0xBA, ';'},  // the punctuation keys
    {0xBB, '='},
    {0xBC, ','},
    {0xBD, '-'},
    {0xBE, '.'},
    {0xBF, '/'},
    {0xC0, '`'},
    {0xDB, '['},
    {0xDC, '\\'},
    {0xDD, ']'},
    {0xDE, '\''},
    // Keys that type nothing.
    {VK_PRIOR, 0},
    {VK_NEXT, 0},
    {VK_HOME, 0},
    {VK_END, 0},
    {0x2E, 0},  // delete
    {0x87, 0},  // F24
};

constexpr LPARAM kPressLParam = 1;  // repeat count 1, no scan code: as the phone's keypad

// The character messages (WM_CHAR to WM_SYSDEADCHAR) waiting for the calling thread, taken.
std::vector<MSG> TakeCharacters() {
    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_CHAR, WM_SYSCHAR + 1, PM_REMOVE)) taken.push_back(msg);
    return taken;
}

std::string KeyName(BYTE vk) {
    return "key 0x" + conformance::Show(std::uint64_t{vk});
}

}  // namespace

CONFORMANCE_CASE(Text, KeyPressMakesTheKeysCharacterAndEveryKeyMessageIsTranslated) {
    HWND window = host::CreateLogWindow(WS_POPUP);
    REQUIRE(window != nullptr);
    TakeCharacters();
    for (const KeyCharacter& key : kKeys) {
        const MSG press = {window, WM_KEYDOWN, key.vk, kPressLParam, 0, {0, 0}};
        bool right = CHECK(TranslateMessage(&press) != FALSE);
        const std::vector<MSG> made = TakeCharacters();
        if (key.character == 0) {
            right &= CHECK_EQ(0u, made.size());
        } else if (CHECK_EQ(1u, made.size())) {
            right &= CHECK_EQ(WM_CHAR, made[0].message);
            right &= CHECK_EQ(WPARAM{key.character}, made[0].wParam);
            right &= CHECK_EQ(kPressLParam, made[0].lParam);
            right &= CHECK_EQ(window, made[0].hwnd);
        } else {
            right = false;
        }
        // A release is translated too, and makes nothing.
        const MSG release = {window, WM_KEYUP, key.vk, kPressLParam | (3 << 30), 0, {0, 0}};
        right &= CHECK(TranslateMessage(&release) != FALSE);
        right &= CHECK_EQ(0u, TakeCharacters().size());
        if (!right)
            conformance::Fail(__FILE__, __LINE__, "(the failures above: " + KeyName(key.vk) + ")");
    }
    DestroyWindow(window);
}

CONFORMANCE_CASE(Text, SystemKeyPressMakesASystemCharacter) {
    HWND window = host::CreateLogWindow(WS_POPUP);
    REQUIRE(window != nullptr);
    TakeCharacters();
    const MSG press = {window, WM_SYSKEYDOWN, 'A', kPressLParam, 0, {0, 0}};
    CHECK(TranslateMessage(&press) != FALSE);
    const std::vector<MSG> made = TakeCharacters();
    REQUIRE_EQ(1u, made.size());
    CHECK_EQ(WM_SYSCHAR, made[0].message);
    CHECK_EQ(WPARAM{'a'}, made[0].wParam);
    const MSG release = {window, WM_SYSKEYUP, 'A', kPressLParam, 0, {0, 0}};
    CHECK(TranslateMessage(&release) != FALSE);
    CHECK_EQ(0u, TakeCharacters().size());
    DestroyWindow(window);
}

CONFORMANCE_CASE(Text, KeyPressWithoutAWindowPostsToTheThreadAndOtherMessagesAreNotTranslated) {
    TakeCharacters();
    const MSG press = {nullptr, WM_KEYDOWN, '7', kPressLParam, 0, {0, 0}};
    CHECK(TranslateMessage(&press) != FALSE);
    const std::vector<MSG> made = TakeCharacters();
    REQUIRE_EQ(1u, made.size());
    CHECK_EQ(WPARAM{'7'}, made[0].wParam);
    CHECK(made[0].hwnd == nullptr);

    for (UINT other : {UINT{WM_COMMAND}, UINT{WM_TIMER}, UINT{WM_NULL}}) {
        const MSG msg = {nullptr, other, '7', 0, 0, {0, 0}};
        CHECK_EQ(FALSE, TranslateMessage(&msg));
    }
    CHECK_EQ(0u, TakeCharacters().size());
}

CONFORMANCE_CASE(Text, KeysTypedFromOutsideArriveWithTheirCharacters) {
    HWND window = host::CreateLogWindow(WS_VISIBLE | WS_POPUP);
    REQUIRE(window != nullptr);
    SetForegroundWindow(window);
    REQUIRE(host::PumpUntil([&] { return GetForegroundWindow() == window; }));
    for (BYTE vk : {BYTE{'5'}, BYTE{VK_RETURN}, BYTE{VK_F8}}) host::TapKey(vk);
    REQUIRE(host::FlushInput());
    const std::vector<host::Received> received =
        host::ReceivedOf(window, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, '5'}, {WM_CHAR, '5'},        {WM_KEYUP, '5'},     {WM_KEYDOWN, VK_RETURN},
        {WM_CHAR, 13},     {WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, VK_F8}, {WM_KEYUP, VK_F8},
    };
    REQUIRE_EQ(expected.size(), received.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        CHECK_EQ(expected[i].first, received[i].message);
        CHECK_EQ(expected[i].second, received[i].wParam);
    }
    DestroyWindow(window);
}
