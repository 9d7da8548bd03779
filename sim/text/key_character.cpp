#include "sim/text/key_character.h"

namespace sim {

namespace {

struct KeyText {
    std::uint8_t vk;
    char16_t character;
};

// Keys whose character is not their own code.
constexpr KeyText kOtherKeys[] = {
    {0x6A, u'*'},  {0x6B, u'+'}, {0x6D, u'-'}, {0x6E, u'.'},  {0x6F, u'/'},  // keypad
    {0xBA, u';'},  {0xBB, u'='}, {0xBC, u','}, {0xBD, u'-'},  {0xBE, u'.'},  // OEM_1, PLUS ...
    {0xBF, u'/'},  {0xC0, u'`'}, {0xDB, u'['}, {0xDC, u'\\'}, {0xDD, u']'},  // OEM_2 ... OEM_6
    {0xDE, u'\''},                                                           // OEM_7
};

}  // namespace

std::optional<char16_t> KeyCharacter(std::uint32_t vk) {
    switch (vk) {
        case 0x08:  // VK_BACK
        case 0x09:  // VK_TAB
        case 0x0D:  // VK_RETURN
        case 0x1B:  // VK_ESCAPE
        case 0x20:  // VK_SPACE
            return static_cast<char16_t>(vk);
        default:
            break;
    }
    if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk - 'A' + 'a');
    for (const KeyText& key : kOtherKeys) {
        if (key.vk == vk) return key.character;
    }
    return std::nullopt;
}

}  // namespace sim
