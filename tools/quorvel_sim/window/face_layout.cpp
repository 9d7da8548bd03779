#include "tools/quorvel_sim/window/face_layout.h"

#include <array>

namespace runner::window {

namespace {

constexpr int kScale = 2;
constexpr int kMarginSide = 28;  // room for the volume keys on the left; the same on the right
constexpr int kMarginTopBottom = 10;
constexpr int kBodyPadding = 20;  // body edge to screen, left and right
constexpr int kTopBezel = 30;     // body top to screen top: room for the speaker
constexpr int kBezelFrame = 6;
constexpr int kGap = 12;
constexpr int kKeyHeight = 34;
constexpr int kRowGap = 8;
constexpr int kDigitPixelSize = 18;
constexpr int kNamePixelSize = 14;
constexpr int kArrowPixelSize = 17;
constexpr int kStarPixelSize = 26;  // the asterisk is a small glyph
constexpr int kLetterPixelSize = 11;

constexpr std::uint8_t kSoft1 = 0x70;
constexpr std::uint8_t kSoft2 = 0x71;
constexpr std::uint8_t kVolumeUp = 0x75;
constexpr std::uint8_t kVolumeDown = 0x76;
constexpr std::uint8_t kStar = 0x77;
constexpr std::uint8_t kPound = 0x78;
constexpr std::uint8_t kHome = 0x5B;
constexpr std::uint8_t kBack = 0x1B;
constexpr std::uint8_t kAction = 0x0D;
constexpr std::uint8_t kLeft = 0x25;
constexpr std::uint8_t kUp = 0x26;
constexpr std::uint8_t kRight = 0x27;
constexpr std::uint8_t kDown = 0x28;

FaceKey Rounded(std::uint8_t vk, std::u16string label, int pixelSize, FaceRect bounds, int radius,
                bool repeats, bool dark) {
    FaceKey key;
    key.vk = vk;
    key.label = std::move(label);
    key.labelPixelSize = pixelSize;
    key.shape = KeyShape::Rounded;
    key.bounds = bounds;
    key.radius = radius;
    key.repeats = repeats;
    key.dark = dark;
    return key;
}

FaceKey DpadPart(std::uint8_t vk, std::u16string label, KeyShape shape, FaceRect square) {
    FaceKey key;
    key.vk = vk;
    key.label = std::move(label);
    key.labelPixelSize = shape == KeyShape::DpadCentre ? kNamePixelSize : kArrowPixelSize;
    key.shape = shape;
    key.bounds = square;
    key.repeats = true;
    return key;
}

// The side columns beside the d-pad: soft keys above, home and back below.
void LayoutNavigation(FaceLayout& face, int top) {
    const int screenWidth = face.screen.width;
    const int diameter = screenWidth >= 400 ? 124 : 108;
    Dpad& dpad = face.dpad;
    dpad.centreX = face.screen.x + screenWidth / 2;
    dpad.centreY = top + diameter / 2;
    dpad.outerRadius = diameter / 2;
    dpad.innerRadius = diameter / 5;
    const FaceRect square{dpad.centreX - dpad.outerRadius, dpad.centreY - dpad.outerRadius,
                          2 * dpad.outerRadius, 2 * dpad.outerRadius};

    const int column = (screenWidth - diameter) / 2 - kGap;
    const int leftX = face.screen.x;
    const int rightX = face.screen.Right() - column;
    const int upperY = top + 6;
    const int lowerY = top + diameter - 6 - kKeyHeight;
    const int pill = kKeyHeight / 2;
    face.keys.push_back(Rounded(kSoft1, u"Soft 1", kNamePixelSize,
                                {leftX, upperY, column, kKeyHeight}, pill, false, true));
    face.keys.push_back(Rounded(kSoft2, u"Soft 2", kNamePixelSize,
                                {rightX, upperY, column, kKeyHeight}, pill, false, true));
    face.keys.push_back(Rounded(kHome, u"Home", kNamePixelSize, {leftX, lowerY, column, kKeyHeight},
                                10, false, true));
    face.keys.push_back(Rounded(kBack, u"Back", kNamePixelSize,
                                {rightX, lowerY, column, kKeyHeight}, 10, false, true));
    face.keys.push_back(DpadPart(kUp, u"\u25B2", KeyShape::DpadUp, square));
    face.keys.push_back(DpadPart(kDown, u"\u25BC", KeyShape::DpadDown, square));
    face.keys.push_back(DpadPart(kLeft, u"\u25C0", KeyShape::DpadLeft, square));
    face.keys.push_back(DpadPart(kRight, u"\u25B6", KeyShape::DpadRight, square));
    face.keys.push_back(DpadPart(kAction, u"OK", KeyShape::DpadCentre, square));
}

// Three columns of four rows, as on a phone: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #. Returns the bottom.
int LayoutDigits(FaceLayout& face, int top) {
    struct Digit {
        std::uint8_t vk;
        const char16_t* label;
        const char16_t* letters;
    };
    static constexpr std::array<Digit, 12> kDigits = {{
        {'1', u"1", u""},
        {'2', u"2", u"abc"},
        {'3', u"3", u"def"},
        {'4', u"4", u"ghi"},
        {'5', u"5", u"jkl"},
        {'6', u"6", u"mno"},
        {'7', u"7", u"pqrs"},
        {'8', u"8", u"tuv"},
        {'9', u"9", u"wxyz"},
        {kStar, u"*", u""},
        {'0', u"0", u""},
        {kPound, u"#", u""},
    }};
    const int width = (face.screen.width - 2 * kGap) / 3;
    int bottom = top;
    for (std::size_t i = 0; i < kDigits.size(); ++i) {
        const int column = static_cast<int>(i % 3);
        const int row = static_cast<int>(i / 3);
        FaceRect bounds{face.screen.x + column * (width + kGap), top + row * (kKeyHeight + kRowGap),
                        width, kKeyHeight};
        const int pixelSize = kDigits[i].vk == kStar ? kStarPixelSize : kDigitPixelSize;
        FaceKey key = Rounded(kDigits[i].vk, kDigits[i].label, pixelSize, bounds, 10, true, false);
        key.letters = kDigits[i].letters;
        face.keys.push_back(std::move(key));
        bottom = bounds.Bottom();
    }
    return bottom;
}

// Volume up and down stand out of the phone's left side, beside the screen.
void LayoutVolume(FaceLayout& face) {
    const int width = 18;
    const int height = 54;
    const int x = face.body.x - width + 2;
    const int upY = face.screen.y + 40;
    face.keys.push_back(
        Rounded(kVolumeUp, u"+", kDigitPixelSize, {x, upY, width, height}, 6, true, true));
    face.keys.push_back(Rounded(kVolumeDown, u"\u2212", kDigitPixelSize,
                                {x, upY + height + 10, width, height}, 6, true, true));
}

}  // namespace

FaceLayout LayoutFace(int screenWidth, int screenHeight) {
    FaceLayout face;
    face.scale = kScale;
    face.letterPixelSize = kLetterPixelSize;
    face.body.x = kMarginSide;
    face.body.y = kMarginTopBottom;
    face.screen = {face.body.x + kBodyPadding, face.body.y + kTopBezel, screenWidth * kScale,
                   screenHeight * kScale};
    face.bezel = {face.screen.x - kBezelFrame, face.screen.y - kBezelFrame,
                  face.screen.width + 2 * kBezelFrame, face.screen.height + 2 * kBezelFrame};
    face.body.width = face.screen.width + 2 * kBodyPadding;
    face.bodyRadius = 36;
    face.speaker = {face.screen.x + face.screen.width / 2 - 28, face.body.y + 11, 56, 6};

    LayoutNavigation(face, face.bezel.Bottom() + kGap);
    const int digitsTop = face.dpad.centreY + face.dpad.outerRadius + 14;
    const int digitsBottom = LayoutDigits(face, digitsTop);
    face.caption = {face.body.x, digitsBottom + 6, face.body.width, 16};
    face.body.height = face.caption.Bottom() + 12 - face.body.y;
    LayoutVolume(face);

    face.width = face.body.Right() + kMarginSide;
    face.height = face.body.Bottom() + kMarginTopBottom;
    return face;
}

const FaceKey* KeyOf(const FaceLayout& face, std::uint8_t vk) {
    for (const FaceKey& key : face.keys) {
        if (key.vk == vk) return &key;
    }
    return nullptr;
}

}  // namespace runner::window
